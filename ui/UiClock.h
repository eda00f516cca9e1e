#pragma once

#include <juce_core/juce_core.h>

/** The millisecond counter that the window's animations and guards read (JUCE's Time::getMillisecondCounter).
    Tests replace its source to drive time by hand; nothing else does. Message thread, except that the guards may
    also be read from a parameter listener on any thread. */
struct UiClock
{
    using Source = juce::uint32 (*)() noexcept;

    static juce::uint32 nowMs() noexcept;

    /** Replaces the counter for the whole process; nullptr restores the real one. */
    static void setSource (Source source) noexcept;
};
