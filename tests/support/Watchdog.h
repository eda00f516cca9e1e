#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

namespace lumo::test
{
/** Watches the work its owner does for as long as it lives, so that a hang fails a test instead of stalling the
    suite. Past the limit it counts as fired and calls release (to unblock the work, say by opening the other end of a
    FIFO); should the work still not be done after the limit once more, the process ends with a message, as no thread
    can be stopped from outside. The work stays on the owner's thread: plug-ins are made on the message thread. */
class Watchdog
{
public:
    explicit Watchdog (std::chrono::milliseconds limitToUse, std::function<void()> releaseToUse = {})
        : limit (limitToUse), release (std::move (releaseToUse)), watcher ([this] { watch(); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        finished.notify_all();
        watcher.join();
    }

    bool hasFired() const noexcept { return fired.load(); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (finished.wait_for (lock, limit, [this] { return done; }))
            return;

        fired = true;
        if (release)
            release();
        if (finished.wait_for (lock, limit, [this] { return done; }))
            return;

        std::fprintf (stderr,
                      "still running %lld ms past its time limit: giving up on the whole run\n",
                      (long long) limit.count());
        std::_Exit (3);
    }

    const std::chrono::milliseconds limit;
    const std::function<void()> release;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> fired { false };
    std::thread watcher; // last: starts once everything it reads is there

    JUCE_DECLARE_NON_COPYABLE (Watchdog)
};
} // namespace lumo::test
