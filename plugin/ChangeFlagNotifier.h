#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** Tells the window, on the message thread, that what it shows of the slots may be out of date: either the live
    slot's change flag has changed, or a host has restored a saved state, which may change both slots' names and flags
    and which slot is live. The thread that made the change leaves the news after it has stored everything, so a window
    that reads the slots then reads them as they now are, whatever order the parameter tree calls its listeners in.

    The news is told at once (by an asynchronous update) only when it comes from the thread the listeners live on, the
    message thread. Any other thread, the host's audio thread above all, only stores atomics: a post would take the
    message queue's lock, which a busy or descheduled message thread may hold for long. The window picks that news up
    on its meters' tick through deliverPendingNotices. Listeners are added, removed and called on the message thread
    only. */
class ChangeFlagNotifier : private juce::AsyncUpdater
{
public:
    struct Listener
    {
        virtual ~Listener() = default;

        /** The live slot's change flag has changed. */
        virtual void changeFlagChanged() = 0;

        /** A host has restored a saved state: every slot's name and flag and the live slot may have changed. */
        virtual void stateRestored() = 0;
    };

    ChangeFlagNotifier() = default;
    ~ChangeFlagNotifier() override { cancelPendingUpdate(); }

    /** Any thread. With no window listening nothing is kept. */
    void flagChanged() noexcept
    {
        if (hasListeners())
            leaveNotice();
    }

    /** Any thread, once the restore has stored everything. With no window listening nothing is kept: a window opened
        later reads the restored slots as it starts. */
    void stateRestored() noexcept
    {
        if (! hasListeners())
            return;

        restorePending.store (true);
        leaveNotice();
    }

    /** Message thread: tells the listeners what other threads have left since the last call. */
    void deliverPendingNotices()
    {
        if (! noticePending.load())
            return;

        cancelPendingUpdate();
        handleAsyncUpdate();
    }

    void addListener (Listener* listener)
    {
        listenerThread.store (juce::Thread::getCurrentThreadId());
        listeners.addIfNotAlreadyThere (listener);
        listenerCount.store (listeners.size());
    }

    void removeListener (Listener* listener)
    {
        listeners.removeFirstMatchingValue (listener);
        listenerCount.store (listeners.size());
    }

private:
    // Sequentially consistent, with the slots' own atomics: of a window that starts listening and then reads the
    // slots, and a restore that stores the slots and then asks whether anyone listens, one sees the other.
    bool hasListeners() const noexcept { return listenerCount.load() > 0; }

    void leaveNotice() noexcept
    {
        noticePending.store (true);

        // JUCE's own test for the message thread takes a lock; the thread's id is read without one.
        if (juce::Thread::getCurrentThreadId() == listenerThread.load())
            triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        // Both taken before the listeners read anything: news left while they read is delivered again. A restore
        // tells all a flag change would, so one notice of either kind that arrived together is enough.
        noticePending.store (false);
        const auto restored = restorePending.exchange (false);

        // A window may close while it is told: each index is checked against the list as it stands then.
        for (auto i = listeners.size(); --i >= 0;)
        {
            if (i >= listeners.size())
                continue;

            if (restored)
                listeners.getUnchecked (i)->stateRestored();
            else
                listeners.getUnchecked (i)->changeFlagChanged();
        }
    }

    juce::Array<Listener*> listeners;
    std::atomic<int> listenerCount { 0 };
    std::atomic<juce::Thread::ThreadID> listenerThread { nullptr };
    std::atomic<bool> noticePending { false }, restorePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangeFlagNotifier)
};
