#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#ifndef LUMO_TEST_TIME_SCALE
#define LUMO_TEST_TIME_SCALE 1
#endif

namespace juce
{
// JUCE's Linux message loop, which the plug-in's wrapper runs on a message thread of its own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace lumo::test
{
namespace
{
// Enough rounds that ThreadSanitizer catches, in every run, a taker that lets the lock go while the message thread
// still signals it: most often a job removed while it waits, as the message thread gives it the lock. A Release run
// takes a few seconds.
constexpr int takerRounds = 3000;
constexpr int interruptedJobs = 3;
constexpr int jobInterruptions = 6000;
constexpr int threadInterruptions = 300;

/** The message manager with a message thread of its own, dispatching as the plug-in's wrapper does on Linux while
    the host lends it no run loop: whatever is queued, then a millisecond's sleep when nothing is. The thread that
    makes it is not the message thread. */
class SeparateMessageThread : private juce::Thread
{
public:
    SeparateMessageThread() : juce::Thread ("message thread")
    {
        juce::MessageManager::getInstance();
        startThread();
        running.wait();
    }

    ~SeparateMessageThread() override
    {
        stopThread (-1);
        juce::MessageManager::deleteInstance();
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        running.signal();

        while (! threadShouldExit())
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    juce::WaitableEvent running;
};

/** The locks one kind of taker gained and had refused. */
struct Tally
{
    std::atomic<int> gained { 0 };
    std::atomic<int> refused { 0 };
    std::atomic<int> refusedUntold { 0 }; // refused although nobody told its thread or job to stop
};

/** Whether the lock kept everyone else out: each holder checks that it is alone and that JUCE sees it as the lock's
    owner, and the message thread, between two messages, that nobody holds it. */
struct Exclusion
{
    std::atomic<int> holders { 0 };
    std::atomic<int> overlaps { 0 };
    std::atomic<int> notOwner { 0 };
    std::atomic<int> probesPosted { 0 };
    std::atomic<int> probesRun { 0 };

    void hold (Tally& tally)
    {
        if (holders.fetch_add (1) != 0)
            ++overlaps;
        if (! juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
            ++notOwner;
        holders.fetch_sub (1);
        ++tally.gained;
    }

    void probeFromTheMessageThread()
    {
        const auto posted = juce::MessageManager::callAsync ([this] {
            if (holders.load() != 0)
                ++overlaps;
            ++probesRun;
        });
        if (posted)
            ++probesPosted;
    }
};

/** Takes a MessageManagerLock again and again, watching nothing or its own thread, which nobody stops. */
class Taker : public juce::Thread
{
public:
    Taker (Exclusion& exclusionToUse, Tally& tallyToUse, bool watchOwnThreadToUse)
        : juce::Thread ("taker"), exclusion (exclusionToUse), tally (tallyToUse), watchOwnThread (watchOwnThreadToUse)
    {
    }

    ~Taker() override { stopThread (-1); }

private:
    void run() override
    {
        for (int round = 0; round < takerRounds; ++round)
        {
            const juce::MessageManagerLock lock (watchOwnThread ? this : nullptr);

            if (lock.lockWasGained())
                exclusion.hold (tally);
            else
                ++tally.refused;

            if (round % 64 == 0)
                exclusion.probeFromTheMessageThread();
        }
    }

    Exclusion& exclusion;
    Tally& tally;
    const bool watchOwnThread;
};

/** Takes a MessageManagerLock watching its own thread until told to stop: a stop that comes while it waits aborts the
    wait, through the thread's exit signal. Started and stopped again and again. */
class InterruptedThreadTaker : public juce::Thread
{
public:
    InterruptedThreadTaker (Exclusion& exclusionToUse, Tally& tallyToUse)
        : juce::Thread ("interrupted taker"), exclusion (exclusionToUse), tally (tallyToUse)
    {
    }

    ~InterruptedThreadTaker() override { stopThread (-1); }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            const juce::MessageManagerLock lock (this);

            if (lock.lockWasGained())
                exclusion.hold (tally);
            else if (threadShouldExit())
                ++tally.refused;
            else
                ++tally.refusedUntold;
        }
    }

    Exclusion& exclusion;
    Tally& tally;
};

/** The same as a thread pool's job, watching the job, which its pool is told to remove while it runs. */
class InterruptedJobTaker : public juce::ThreadPoolJob
{
public:
    InterruptedJobTaker (Exclusion& exclusionToUse, Tally& tallyToUse)
        : juce::ThreadPoolJob ("interrupted job"), exclusion (exclusionToUse), tally (tallyToUse)
    {
    }

    JobStatus runJob() override
    {
        while (! shouldExit())
        {
            const juce::MessageManagerLock lock (this);

            if (lock.lockWasGained())
                exclusion.hold (tally);
            else if (shouldExit())
                ++tally.refused;
            else
                ++tally.refusedUntold;
        }

        return jobHasFinished;
    }

private:
    Exclusion& exclusion;
    Tally& tally;
};

/** Takes one MessageManager::Lock with tryEnter while another thread aborts its waits, and tries again after each
    failed attempt until it has the lock, as JUCE's own example does. */
class AbortedTryEnterTaker : public juce::Thread
{
public:
    AbortedTryEnterTaker (Exclusion& exclusionToUse, Tally& tallyToUse)
        : juce::Thread ("tryEnter taker"), exclusion (exclusionToUse), tally (tallyToUse)
    {
    }

    ~AbortedTryEnterTaker() override { stopThread (-1); }

    void abortTheWait() const { lock.abort(); }

private:
    void run() override
    {
        for (int round = 0; round < takerRounds; ++round)
        {
            while (! lock.tryEnter())
                ++tally.refused;

            exclusion.hold (tally);
            lock.exit();
        }
    }

    juce::MessageManager::Lock lock;
    Exclusion& exclusion;
    Tally& tally;
};

/** Calls its action a number of times, or until stopped, each time after a pause of up to 200 microseconds: at a
    random moment of a taker's round trip to the message thread. Every aborted wait leaves its message in the queue,
    and JUCE's queue takes longer to pop the longer it is: every 16 calls it waits for the message thread to catch up,
    so that the queue cannot outgrow what a slow (sanitized) message thread gets through. */
class Interrupter
{
public:
    Interrupter (int seed, int rounds, std::function<void()> actionToUse)
        : action (std::move (actionToUse)), thread ([this, seed, rounds] {
              juce::Random random (seed);
              for (int round = 0; round < rounds && ! stopping; ++round)
              {
                  std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (200)));
                  action();

                  if (round % 16 == 15)
                      juce::MessageManager::getInstance()->callFunctionOnMessageThread (
                          [] (void*) -> void* { return nullptr; }, nullptr);
              }
          })
    {
    }

    ~Interrupter() { stop(); }

    void finish()
    {
        if (thread.joinable())
            thread.join();
    }

    void stop()
    {
        stopping = true;
        finish();
    }

private:
    const std::function<void()> action;
    std::atomic<bool> stopping { false };
    std::thread thread; // last: starts once everything it reads is there
};

} // namespace

// The plug-in's wrapper takes this lock from the host's thread whenever a window opens or closes and whenever an
// instance goes, while its own message thread dispatches. Each lock lives on its taker's stack and goes at once,
// and a taker whose wait was cut short by its thread or job being stopped gives the lock up the same way.
TEST (MessageManagerLock, TakenFromManyThreadsEveryLockIsGainedUnlessItsWaitIsAbortedAndTheRunEnds)
{
    Watchdog watchdog (std::chrono::seconds (30 * LUMO_TEST_TIME_SCALE));

    Exclusion exclusion;
    Tally unwatched, watchingOwnThread, tryEnters, stoppedThreads, stoppedJobs;
    SeparateMessageThread messageThread;

    Taker firstUnwatched (exclusion, unwatched, false), secondUnwatched (exclusion, unwatched, false);
    Taker ownThreadWatcher (exclusion, watchingOwnThread, true);
    AbortedTryEnterTaker tryEnterTaker (exclusion, tryEnters);
    InterruptedThreadTaker threadTaker (exclusion, stoppedThreads);
    std::vector<std::unique_ptr<InterruptedJobTaker>> jobTakers;
    std::vector<std::unique_ptr<juce::ThreadPool>> pools;

    for (auto* taker :
         std::initializer_list<juce::Thread*> { &firstUnwatched, &secondUnwatched, &ownThreadWatcher, &tryEnterTaker })
        taker->startThread();

    Interrupter tryEnterAborter (
        1, std::numeric_limits<int>::max(), [&tryEnterTaker] { tryEnterTaker.abortTheWait(); });
    Interrupter threadStopper (2, threadInterruptions, [&threadTaker] {
        threadTaker.stopThread (-1);
        threadTaker.startThread();
    });
    std::vector<std::unique_ptr<Interrupter>> jobRemovers;
    for (int job = 0; job < interruptedJobs; ++job)
    {
        auto& pool = *pools.emplace_back (std::make_unique<juce::ThreadPool> (1));
        auto& taker = *jobTakers.emplace_back (std::make_unique<InterruptedJobTaker> (exclusion, stoppedJobs));
        jobRemovers.push_back (std::make_unique<Interrupter> (3 + job, jobInterruptions, [&pool, &taker] {
            pool.removeJob (&taker, true, -1);
            pool.addJob (&taker, false);
        }));
    }

    threadStopper.finish();
    threadTaker.stopThread (-1);
    for (int job = 0; job < interruptedJobs; ++job)
    {
        jobRemovers[(size_t) job]->finish();
        pools[(size_t) job]->removeJob (jobTakers[(size_t) job].get(), true, -1);
    }
    for (auto* taker :
         std::initializer_list<juce::Thread*> { &firstUnwatched, &secondUnwatched, &ownThreadWatcher, &tryEnterTaker })
        taker->waitForThreadToExit (-1);
    tryEnterAborter.stop();

    // The message thread still answers, which also runs every probe posted before, and the lock can still be had:
    // nothing was left holding it.
    const auto answer = juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void*) -> void* { return juce::MessageManager::getInstance(); }, nullptr);
    EXPECT_NE (answer, nullptr);
    {
        const juce::MessageManagerLock lock;
        EXPECT_TRUE (lock.lockWasGained());
    }
    EXPECT_FALSE (watchdog.hasFired());

    EXPECT_EQ (unwatched.gained, 2 * takerRounds);
    EXPECT_EQ (unwatched.refused, 0);
    EXPECT_EQ (watchingOwnThread.gained, takerRounds);
    EXPECT_EQ (watchingOwnThread.refused, 0);
    EXPECT_EQ (tryEnters.gained, takerRounds);
    EXPECT_GT (tryEnters.refused, 0) << "no abort came while tryEnter waited";

    // A lock is refused only to a taker told to stop, and some stops came while a taker waited.
    EXPECT_GT (stoppedThreads.refused, 0) << "no stop came while a lock was awaited";
    EXPECT_EQ (stoppedThreads.refusedUntold, 0);
    EXPECT_GT (stoppedJobs.refused, 0) << "no removal came while a lock was awaited";
    EXPECT_EQ (stoppedJobs.refusedUntold, 0);

    EXPECT_EQ (exclusion.overlaps, 0);
    EXPECT_EQ (exclusion.notOwner, 0);
    EXPECT_GT (exclusion.probesPosted, 0);
    EXPECT_EQ (exclusion.probesRun, exclusion.probesPosted);
}
} // namespace lumo::test
