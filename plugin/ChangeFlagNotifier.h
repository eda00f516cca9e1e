#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** Tells the window, on the message thread, that the live slot's change flag has changed. The thread that changed a
    parameter posts the news after it has stored the flag, so a window that reads the flag then reads the new one,
    whatever order the parameter tree calls its listeners in. Posting takes no lock and allocates nothing, for the
    audio thread; listeners are added, removed and called on the message thread only. */
class ChangeFlagNotifier : private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void changeFlagChanged() = 0;
    };

    ChangeFlagNotifier() = default;
    ~ChangeFlagNotifier() override { cancelPendingUpdate(); }

    /** Any thread. With no window listening nothing is posted. */
    void flagChanged() noexcept
    {
        if (listenerCount.load (std::memory_order_acquire) > 0)
            triggerAsyncUpdate();
    }

    void addListener (Listener* listener)
    {
        listeners.addIfNotAlreadyThere (listener);
        listenerCount.store (listeners.size(), std::memory_order_release);
    }

    void removeListener (Listener* listener)
    {
        listeners.removeFirstMatchingValue (listener);
        listenerCount.store (listeners.size(), std::memory_order_release);
    }

private:
    void handleAsyncUpdate() override
    {
        // A window may close while it is told: each index is checked against the list as it stands then.
        for (auto i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->changeFlagChanged();
    }

    juce::Array<Listener*> listeners;
    std::atomic<int> listenerCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeFlagNotifier)
};
