// The plug-in's own window as a DAW opens it: through the built LUMO.vst3, embedded in the host's window on the
// private X server, while audio runs and the host automates parameters from its audio thread. What the window shows
// is read back from the X server itself.
#include "HostedLumo.h"
#include "ProcessCall.h"
#include "ThreadAllocations.h"
#include "ThreadWaits.h"

#include "tests/support/Signals.h"
#include "tests/support/Snapshots.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace lumo::host
{
namespace
{
// Generous: the wait ends as soon as the condition holds, and a sanitized build on a busy machine is slow.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

/** A host's audio thread: blocks of noise at about real-time pace, and, when asked, automation written into the
    parameters right before a block, the way a DAW plays back its automation lanes. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
    ~AudioThread() { stop(); }

    void stop()
    {
        keepGoing = false;

        if (thread.joinable())
            thread.join();
    }

    /** Plays the lane on the audio thread, one value per block, and waits until it has been played. */
    void automate (juce::AudioProcessorParameter& parameter, std::vector<float> lane)
    {
        {
            const juce::ScopedLock sl (laneLock);
            automated = &parameter;
            values = std::move (lane);
            next = 0;
        }

        pumpUntil (
            [this] {
                const juce::ScopedLock sl (laneLock);
                return automated == nullptr;
            },
            10000);
    }

    int blocksDone() const noexcept { return blocks.load(); }
    bool allSound() const noexcept { return sound.load(); }

private:
    void run()
    {
        auto audio = lumo::test::noise (3, blockSize, 0.7f);
        juce::MidiBuffer midi;

        while (keepGoing)
        {
            {
                const juce::ScopedLock sl (laneLock);

                if (automated != nullptr)
                {
                    automated->setValue (values[next++]);

                    if (next >= values.size())
                        automated = nullptr;
                }
            }

            auto block = audio;
            plugin.processBlock (block, midi);
            sound = sound && lumo::test::isFiniteAndNormal (block);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    static constexpr int blockSize = 256;
    juce::AudioPluginInstance& plugin;
    juce::CriticalSection laneLock;
    juce::AudioProcessorParameter* automated = nullptr;
    std::vector<float> values;
    size_t next = 0;
    std::atomic<bool> keepGoing { true }, sound { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** The pixels of a window as the X server holds them, embedded plug-in view included. */
juce::Image grabFromScreen (juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return {};

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    XSync (display, False);
    const auto width = window.getWidth(), height = window.getHeight();
    auto* xImage = XGetImage (display,
                              (Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                              0,
                              0,
                              (unsigned int) width,
                              (unsigned int) height,
                              AllPlanes,
                              ZPixmap);
    juce::Image image;

    if (xImage != nullptr)
    {
        image = juce::Image (juce::Image::RGB, width, height, false);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                image.setPixelAt (x,
                                  y,
                                  juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                                (juce::uint8) ((pixel >> 8) & 0xff),
                                                (juce::uint8) (pixel & 0xff)));
            }

        XDestroyImage (xImage);
    }

    XCloseDisplay (display);
    return image;
}

/** How many top-level windows the X server has: a window that was closed must not leave one behind. */
int topLevelWindowCount()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return -1;

    XSync (display, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count);

    if (children != nullptr)
        XFree (children);

    XCloseDisplay (display);
    return (int) count;
}

bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool showsAnything (const juce::Image& shot)
{
    return ! sameArea (shot, juce::Image (juce::Image::RGB, shot.getWidth(), shot.getHeight(), true), shot.getBounds());
}

/** The window as the screen shows it once `shows` holds for what is there and the areas have not changed for a while,
    so that a fade or a turn in progress has run out; an invalid image when that does not come in time. A picture is
    compared only then: how long a change takes to reach the screen depends on the machine's load. */
juce::Image grabWhenSettled (juce::Component& window,
                             const std::function<bool (const juce::Image&)>& shows,
                             const std::vector<juce::Rectangle<int>>& areas)
{
    constexpr juce::uint32 stillMs = 250; // longer than a fade (150 ms) and than a few repaints of a loaded machine
    juce::Image last;
    auto lastChange = juce::Time::getMillisecondCounter();

    const auto settled = pumpUntil (
        [&] {
            const auto shot = grabFromScreen (window);
            const auto now = juce::Time::getMillisecondCounter();
            const auto unchanged = last.isValid() && std::all_of (areas.begin(), areas.end(), [&] (const auto& area) {
                                       return sameArea (last, shot, area);
                                   });

            if (! unchanged)
                lastChange = now;

            last = shot;
            return now - lastChange >= stillMs && shows (shot);
        },
        20000);

    return settled ? last : juce::Image();
}

/** What a run of process calls did on the thread that made them, each call counted alone. */
struct AudioThreadTally
{
    int calls = 0;
    std::size_t heapCalls = 0, posts = 0, locks = 0, contendedLocks = 0;
    int firstCallWithHeapCalls = -1, firstCallWithPosts = -1;
    bool allProcessed = true;
};

/** Makes the calls from a fresh thread at about a host's pace while this, the message thread, runs the window:
    before each, `addChanges` adds its parameter changes; inside the count, after the plug-in's call, `alsoCounted`
    runs when given. */
AudioThreadTally countAudioThread (ProcessCall& call,
                                   int numCalls,
                                   const std::function<bool (int)>& addChanges,
                                   const std::function<void()>& alsoCounted = {})
{
    constexpr int block = 256;
    AudioThreadTally tally;
    std::atomic<bool> done { false };

    std::thread audioThread ([&] {
        for (int callIndex = 0; callIndex < numCalls; ++callIndex)
        {
            tally.allProcessed = addChanges (callIndex) && tally.allProcessed;
            std::size_t heapCalls = 0, posts = 0;

            {
                const ScopedThreadAllocationCount heap;
                const ScopedThreadWaitCount waits;
                tally.allProcessed = call.process (block) && tally.allProcessed;

                if (alsoCounted)
                    alsoCounted();

                heapCalls = heap.count();
                posts = waits.posts();
                tally.locks += waits.locks();
                tally.contendedLocks += waits.contendedLocks();
            }

            if (heapCalls > 0 && tally.firstCallWithHeapCalls < 0)
                tally.firstCallWithHeapCalls = callIndex;

            if (posts > 0 && tally.firstCallWithPosts < 0)
                tally.firstCallWithPosts = callIndex;

            tally.heapCalls += heapCalls;
            tally.posts += posts;
            ++tally.calls;
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }

        done = true;
    });

    pumpUntil ([&] { return done.load(); }, 60000);
    audioThread.join();
    return tally;
}

// Where the window shows the Threshold knob, and a spot of plain background that the compressor type colours.
const juce::Rectangle<int> thresholdKnobArea { 48, 128, 112, 112 };
const juce::Rectangle<int> backgroundArea { 400, 440, 40, 20 };
// Where the window shows its two LED meters, side by side.
const juce::Rectangle<int> metersArea { 648, 128, 128, 272 };

class HostedWindow : public HostedLumo
{
protected:
    /** The plug-in's window, opened as a host opens it and put on screen at the given place (windows that
        overlap each other hide pixels from the screen's read-back). */
    std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& instance,
                                                            juce::Point<int> topLeft = {})
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (instance.createEditorIfNeeded());

        if (window == nullptr)
        {
            ADD_FAILURE() << "the plug-in opened no window";
            return {};
        }

        window->setTopLeftPosition (topLeft);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
        EXPECT_TRUE (pumpUntil ([&] { return window->isShowing(); }));
        EXPECT_TRUE (grabWhenSettled (*window, showsAnything, { thresholdKnobArea, backgroundArea }).isValid())
            << "the view did not attach and paint";
        return window;
    }

    /** A lane that wanders over the whole travel and ends on the given value. */
    static std::vector<float> laneEndingAt (float last, int seed)
    {
        juce::Random random (seed);
        std::vector<float> lane;

        for (int i = 0; i < 60; ++i)
            lane.push_back (random.nextFloat());

        lane.push_back (last);
        return lane;
    }
};

TEST_F (HostedWindow, OpensAsTheFixedSizeWindowWhileAudioRuns)
{
    prepare (*plugin, 2, 48000.0, 256);
    AudioThread audio (*plugin);

    auto window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 832);
    EXPECT_EQ (window->getHeight(), 480);

    const auto shot = grabFromScreen (*window);
    ASSERT_TRUE (shot.isValid());
    EXPECT_TRUE (lumo::test::saveSnapshot (shot, "host-editor"));
    EXPECT_TRUE (showsAnything (shot));

    window.reset();
    audio.stop();
    EXPECT_GT (audio.blocksDone(), 0);
    EXPECT_TRUE (audio.allSound());
}

TEST_F (HostedWindow, ClosesAndReopensTwentyTimesWithoutLeavingAnythingBehind)
{
    prepare (*plugin, 2, 48000.0, 256);
    AudioThread audio (*plugin);

    // The first window sets up what the plug-in keeps for the whole process; from then on each window that closes
    // must leave the screen as it found it.
    auto first = openWindow (*plugin);
    ASSERT_NE (first, nullptr);
    const auto windowsWithFirst = topLevelWindowCount();
    first.reset();
    ASSERT_TRUE (pumpUntil ([&] { return topLevelWindowCount() < windowsWithFirst; }));
    const auto windowsAfterFirst = topLevelWindowCount();

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        auto window = openWindow (*plugin);
        ASSERT_NE (window, nullptr);
        window.reset();
        EXPECT_TRUE (pumpUntil ([&] { return plugin->getActiveEditor() == nullptr; }));
    }

    EXPECT_TRUE (pumpUntil ([&] { return topLevelWindowCount() == windowsAfterFirst; }))
        << topLevelWindowCount() << " top-level windows, " << windowsAfterFirst << " after the first closed";
    audio.stop();
    EXPECT_TRUE (audio.allSound());
}

TEST_F (HostedWindow, ShowsWhatTheHostAutomatesFromItsAudioThread)
{
    prepare (*plugin, 2, 48000.0, 256);
    AudioThread audio (*plugin);
    auto window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);

    auto& threshold = parameter ("threshold");
    auto& mode = parameter ("mode");
    const std::vector<juce::Rectangle<int>> watched { thresholdKnobArea, backgroundArea };
    const auto opened = grabFromScreen (*window);

    audio.automate (threshold, { 0.0f }); // -40 dB, from -18
    audio.automate (mode, { 0.0f });      // "3A", as it was
    const auto atStart = grabWhenSettled (
        *window, [&] (const juce::Image& shot) { return ! sameArea (opened, shot, thresholdKnobArea); }, watched);
    ASSERT_TRUE (atStart.isValid()) << "the knob did not follow";

    audio.automate (threshold, laneEndingAt (1.0f, 1)); // ends on 0 dB
    audio.automate (mode, laneEndingAt (1.0f, 2));      // ends on "0C"
    const auto moved = grabWhenSettled (
        *window,
        [&] (const juce::Image& shot) {
            return ! sameArea (atStart, shot, thresholdKnobArea) && ! sameArea (atStart, shot, backgroundArea);
        },
        watched);
    ASSERT_TRUE (moved.isValid()) << "the knob or the background did not follow";
    EXPECT_TRUE (lumo::test::saveSnapshot (moved, "host-editor-automated"));

    audio.automate (threshold, laneEndingAt (0.0f, 3));
    audio.automate (mode, laneEndingAt (0.0f, 4));
    EXPECT_TRUE (grabWhenSettled (
                     *window,
                     [&] (const juce::Image& shot) {
                         return sameArea (atStart, shot, thresholdKnobArea) && sameArea (atStart, shot, backgroundArea);
                     },
                     watched)
                     .isValid())
        << "the knob or the background does not show the last automated value";

    window.reset();
    audio.stop();
    EXPECT_TRUE (audio.allSound());
}

TEST_F (HostedWindow, TwoInstancesShowTheirOwnWindowsAtOnce)
{
    auto second = load();
    ASSERT_NE (second, nullptr);
    prepare (*plugin, 2, 48000.0, 256);
    prepare (*second, 2, 48000.0, 256);
    AudioThread firstAudio (*plugin), secondAudio (*second);

    auto firstWindow = openWindow (*plugin);
    auto secondWindow = openWindow (*second, { 448, 320 }); // the screen is 1280 x 800
    ASSERT_NE (firstWindow, nullptr);
    ASSERT_NE (secondWindow, nullptr);
    const auto firstAtStart = grabFromScreen (*firstWindow), secondAtStart = grabFromScreen (*secondWindow);
    ASSERT_TRUE (sameArea (firstAtStart, secondAtStart, backgroundArea)) << "two fresh instances look alike";

    firstAudio.automate (parameter ("mode"), { 1.0f }); // "0C" in the first only
    const auto firstAfter =
        grabWhenSettled (*firstWindow,
                         [&] (const juce::Image& shot) { return ! sameArea (firstAtStart, shot, backgroundArea); },
                         { backgroundArea });
    ASSERT_TRUE (firstAfter.isValid()) << "the first did not follow";
    EXPECT_TRUE (sameArea (secondAtStart, grabFromScreen (*secondWindow), backgroundArea))
        << "one instance's setting showed in the other";

    secondAudio.automate (*findParameter (*second, "mode"), { 1.0f });
    const auto secondAfter =
        grabWhenSettled (*secondWindow,
                         [&] (const juce::Image& shot) { return sameArea (firstAfter, shot, backgroundArea); },
                         { backgroundArea });
    EXPECT_TRUE (secondAfter.isValid()) << "the second did not follow";
    EXPECT_TRUE (lumo::test::saveSnapshot (grabFromScreen (*secondWindow), "host-editor-second-instance"));

    firstWindow.reset();
    secondWindow.reset();
    firstAudio.stop();
    secondAudio.stop();
    EXPECT_TRUE (firstAudio.allSound());
    EXPECT_TRUE (secondAudio.allSound());
}

TEST_F (HostedWindow, AWindowKeepsRunningWhenAnotherInstancesWindowCloses)
{
    // A host hands both views the same run loop, and the plug-in's timers and repaints run only on it: closing one
    // window must leave it with the other.
    auto second = load();
    ASSERT_NE (second, nullptr);
    prepare (*plugin, 2, 48000.0, 256);
    prepare (*second, 2, 48000.0, 256);

    auto firstWindow = openWindow (*plugin);
    auto secondWindow = openWindow (*second, { 448, 320 });
    ASSERT_NE (firstWindow, nullptr);
    ASSERT_NE (secondWindow, nullptr);

    firstWindow.reset();
    const auto silent = grabWhenSettled (*secondWindow, showsAnything, { metersArea });
    ASSERT_TRUE (silent.isValid());

    // The meters read the audio on a timer: with sound arriving only now, they move only if the timer still runs.
    AudioThread audio (*second);
    EXPECT_TRUE (pumpUntil ([&] { return ! sameArea (silent, grabFromScreen (*secondWindow), metersArea); }))
        << "the open window's meters froze when the other window closed";

    secondWindow.reset();
    audio.stop();
    EXPECT_GT (audio.blocksDone(), 0);
    EXPECT_TRUE (audio.allSound());
}

TEST_F (HostedWindow, AudioThreadMakesNoHeapCallWhileTheWindowShowsItsMeters)
{
    // With the window open, the plug-in's process call also feeds the meters, and each parameter change it brings
    // reaches the window's controls: none of it may allocate or free on the audio thread. The calls go straight to
    // the plug-in's IAudioProcessor, from the first call of a fresh thread, each counted alone.
    if (! ScopedThreadAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns the allocator in this build";

    constexpr int block = 256;
    prepare (*plugin, 2, 48000.0, block);
    ProcessCall call (*plugin, 2, block);
    ASSERT_TRUE (call.isReady());
    auto window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);
    const auto before = grabFromScreen (*window);

    const AutomationLanes automation;
    std::atomic<bool> keepGoing { true };
    std::atomic<int> callsDone { 0 }, firstWithHeapCalls { -1 };
    std::size_t allocations = 0, deallocations = 0; // of that call, read after the thread is joined
    auto allProcessed = true;

    std::thread audioThread ([&] {
        for (int callIndex = 0; keepGoing; ++callIndex)
        {
            allProcessed = automation.addTo (call, callIndex, block) && allProcessed;
            std::size_t allocated = 0, freed = 0;

            {
                const ScopedThreadAllocationCount count;
                allProcessed = call.process (block) && allProcessed;
                allocated = count.allocations();
                freed = count.deallocations();
            }

            if (allocated + freed > 0 && firstWithHeapCalls < 0)
            {
                allocations = allocated;
                deallocations = freed;
                firstWithHeapCalls = callIndex;
            }

            ++callsDone;
            std::this_thread::sleep_for (std::chrono::milliseconds (4)); // about the pace of a real host
        }
    });

    const auto metersMoved =
        pumpUntil ([&] { return ! sameArea (before, grabFromScreen (*window), metersArea); }, 10000);
    pumpUntil ([&] { return callsDone >= 400; }, 20000); // the bypass turns on and off a dozen times meanwhile
    keepGoing = false;
    audioThread.join();
    window.reset();

    EXPECT_TRUE (metersMoved) << "the meters never moved";
    EXPECT_GE (callsDone.load(), 400);
    EXPECT_TRUE (allProcessed);
    EXPECT_EQ (firstWithHeapCalls.load(), -1)
        << "process call " << firstWithHeapCalls.load() << " made " << allocations << " allocations and "
        << deallocations << " deallocations";
}

TEST_F (HostedWindow, AudioThreadPostsNothingWhileTheWindowFollowsTheHost)
{
    // A post from the audio thread takes the message queue's lock, which a descheduled message thread may hold for
    // as long as the scheduler likes. With the window open, the parameter changes a process call brings reach the
    // window's controls, its listener and the change mark: none of them may post, lock or allocate there.
    if (! ScopedThreadWaitCount::isAvailable() || ! ScopedThreadAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime replaces the functions counted";

    ASSERT_TRUE (ScopedThreadWaitCount::bindsLoadedLibraries()) << "the plug-in's locks and posts would go uncounted";

    constexpr int block = 256;
    prepare (*plugin, 2, 48000.0, block);
    ProcessCall call (*plugin, 2, block);
    ASSERT_TRUE (call.isReady());
    auto window = openWindow (*plugin);
    ASSERT_NE (window, nullptr);

    // The count sees a post made the way JUCE makes them: an async update triggered from the audio thread.
    struct Probe : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override { ++delivered; }
        std::atomic<int> delivered { 0 };
    } probe;

    const auto control = countAudioThread (
        call, 10, [] (int) { return true; }, [&] { probe.triggerAsyncUpdate(); });
    EXPECT_EQ (control.firstCallWithPosts, 0);
    EXPECT_GE (control.posts, 1u);
    EXPECT_GE (control.locks, 1u); // the queue's own lock
    EXPECT_TRUE (pumpUntil ([&] { return probe.delivered > 0; })) << "what was counted was no post";
    probe.cancelPendingUpdate();

    const auto threshold = ProcessCall::parameterId ("threshold");
    const auto saved = (double) parameter ("threshold").getValue(); // what the live slot holds: the mark goes off
    const auto everyParameter = AutomationLanes::everyParameter();

    const std::pair<const char*, std::function<bool (int)>> cases[] = {
        { "the threshold flipping between the saved value and another",
          [&] (int callIndex) { return call.addChange (threshold, block / 2, callIndex % 2 == 0 ? 0.2 : saved); } },
        { "every parameter automated", [&] (int callIndex) { return everyParameter.addTo (call, callIndex, block); } },
    };

    for (const auto& [name, addChanges] : cases)
    {
        SCOPED_TRACE (name);
        const auto tally = countAudioThread (call, 300, addChanges);
        std::printf ("%s: %d calls, %zu posts, %zu heap calls, %zu mutex locks (%zu found the mutex held)\n",
                     name,
                     tally.calls,
                     tally.posts,
                     tally.heapCalls,
                     tally.locks,
                     tally.contendedLocks);

        EXPECT_TRUE (tally.allProcessed);
        EXPECT_EQ (tally.posts, 0u) << "first in call " << tally.firstCallWithPosts;
        EXPECT_EQ (tally.heapCalls, 0u) << "first in call " << tally.firstCallWithHeapCalls;
    }

    window.reset();
}
} // namespace
} // namespace lumo::host
