// The window's cost: how long a host waits from createEditor to the first painted frame, and how much of one core the
// message thread spends while a window sits open with its meters moving. Runs on a private X server (Xvfb), with the
// software renderer, as the window tests do; the X server's own share is reported beside the message thread's.
#include "engine/ParameterIds.h"
#include "plugin/LUMOAudioProcessor.h"
#include "tests/support/HeadlessDisplay.h"
#include "tests/support/ScopedHome.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A private screen, a fresh HOME and JUCE's GUI for one benchmark; gone before the process exits, so JUCE shuts
    down before the statics it relies on. */
struct Screen
{
    lumo::test::HeadlessDisplay display;
    lumo::test::ScopedHome home;
    juce::ScopedJuceInitialiser_GUI juce;
};

double threadCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + 1.0e-6 * (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

/** CPU seconds of our child processes named Xvfb (the private X server), from /proc. */
double xServerCpuSeconds()
{
    const auto ticks = (double) sysconf (_SC_CLK_TCK);
    double seconds = 0.0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        std::ifstream stat (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string pid, name, state;
        long parent = 0;

        if (! (stat >> pid >> name >> state >> parent) || parent != (long) getpid() || name != "(Xvfb)")
            continue;

        std::string field;
        unsigned long long utime = 0, stime = 0;

        for (int i = 5; i <= 13; ++i)
            stat >> field;

        stat >> utime >> stime;
        seconds += (double) (utime + stime) / ticks;
    }

    return seconds;
}

std::unique_ptr<juce::AudioProcessorEditor> openOnScreen (LUMOAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    return editor;
}

struct FirstFrame
{
    double milliseconds = 0.0;
    double cpuMilliseconds = 0.0; // the message thread's own share, which a busy machine inflates less
};

/** Opens a window and paints its first frame; returns how long that took. */
FirstFrame openAndPaintFirstFrame (LUMOAudioProcessor& processor)
{
    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = threadCpuSeconds();
    auto editor = openOnScreen (processor);

    if (auto* peer = editor->getPeer())
        peer->performAnyPendingRepaintsNow();

    const FirstFrame frame {
        std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count(),
        1000.0 * (threadCpuSeconds() - cpuStart)
    };
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return frame;
}

/** From createEditor to the window's first frame painted and handed to the X server. The first window of the process
    pays for the typefaces, the images and the connection to the X server, which every later window shares: it is
    reported on its own (first_window_ms) when this benchmark runs first in the process, and the iterations time the
    windows after it. */
void BM_CreateEditorToFirstFrame (benchmark::State& state)
{
    const Screen screen;
    LUMOAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    const auto first = openAndPaintFirstFrame (processor);
    state.counters["first_window_ms"] = first.milliseconds;
    state.counters["first_window_cpu_ms"] = first.cpuMilliseconds;

    for (auto _ : state)
        state.SetIterationTime (openAndPaintFirstFrame (processor).milliseconds / 1000.0);
}
BENCHMARK (BM_CreateEditorToFirstFrame)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);

/** Audio at real-time pace on its own thread, loud enough to move both meters. */
class AudioThread
{
public:
    explicit AudioThread (LUMOAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        keepGoing = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        auto next = std::chrono::steady_clock::now();
        int blockIndex = 0;

        while (keepGoing)
        {
            // Bursts that rise and fall every half second, so the meters never rest.
            const auto level = (blockIndex++ / 23) % 2 == 0 ? 0.8f : 0.05f;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, level * (random.nextFloat() * 2.0f - 1.0f));

            processor.processBlock (block, midi);
            next += std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
            std::this_thread::sleep_until (next);
        }
    }

    LUMOAudioProcessor& processor;
    std::atomic<bool> keepGoing { true };
    std::thread thread;
};

/** Ten seconds of one open window with moving meters: the message thread's share of one core, and the X server's.
    With the argument 1 the window opens with its info panel showing, as a host restores it when the user left it. */
void BM_OpenWindowWithMovingMeters (benchmark::State& state)
{
    const Screen screen;
    LUMOAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.apvts.getParameter (ParamIds::threshold)->setValueNotifyingHost (0.2f); // about -32 dB: it compresses
    processor.apvts.state.setProperty ("uiInfoPanelVisible", state.range (0) != 0, nullptr);
    auto editor = openOnScreen (processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // the first paint and the fonts are not counted

    for (auto _ : state)
    {
        AudioThread audio (processor);
        constexpr double seconds = 10.0;
        const auto cpuBefore = threadCpuSeconds();
        const auto serverBefore = xServerCpuSeconds();

        // The blocking loop a host runs: runDispatchLoopUntil would poll every millisecond while idle.
        juce::Timer::callAfterDelay ((int) (seconds * 1000.0),
                                     [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        state.counters["message_thread_cpu_percent"] = 100.0 * (threadCpuSeconds() - cpuBefore) / seconds;
        state.counters["x_server_cpu_percent"] = 100.0 * (xServerCpuSeconds() - serverBefore) / seconds;
    }

    editor.reset();
}
BENCHMARK (BM_OpenWindowWithMovingMeters)
    ->ArgName ("info_panel")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kSecond)
    ->Iterations (1);
} // namespace
