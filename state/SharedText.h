#pragma once

#include <juce_core/juce_core.h>

/** A text that one thread replaces while others copy it out; never used on the audio thread. */
class SharedText
{
public:
    SharedText() = default;
    explicit SharedText (juce::String initial) : text (std::move (initial)) {}

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType lock (guard);
        return text; // a reference-count increment, so the lock is held only for a moment
    }

    void set (juce::String newText)
    {
        {
            const juce::SpinLock::ScopedLockType lock (guard);
            std::swap (text, newText);
        }
        // the old text is released here, outside the lock
    }

private:
    mutable juce::SpinLock guard;
    juce::String text;
};
