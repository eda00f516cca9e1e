#include "engine/ParameterIds.h"
#include "plugin/LUMOAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalSeconds = 10;

void setParameter (LUMOAudioProcessor& processor, const char* id, float realValue)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

/** Drive, transformer, tone, Detail, automatic gain and release, both output filters, the Aggro limiter and a
    mix below 1: every stage of the chain has work to do. */
void engageEveryStage (LUMOAudioProcessor& processor)
{
    setParameter (processor, ParamIds::drive, 0.7f);
    setParameter (processor, ParamIds::trafoOn, 1.0f);
    setParameter (processor, ParamIds::depth, 3.0f);
    setParameter (processor, ParamIds::tilt, -2.0f);
    setParameter (processor, ParamIds::clarity, 4.0f);
    setParameter (processor, ParamIds::detail, 5.0f);
    setParameter (processor, ParamIds::autoGainOn, 1.0f);
    setParameter (processor, ParamIds::autoRelease, 1.0f);
    setParameter (processor, ParamIds::outputHpf, 30.0f);
    setParameter (processor, ParamIds::outputLpf, 16000.0f);
    setParameter (processor, ParamIds::safeMode, 2.0f);
    setParameter (processor, ParamIds::mix, 0.8f);
}

/** What a case feeds the engine: the benchmark's first signal, a -6 dBFS sine with a little noise, the same in both
    channels; pink noise at -12 dBFS RMS, each channel its own, which keeps a compressor working around its
    threshold as programme does; or silence. */
enum class Signal
{
    sine,
    pink,
    silence
};

/** Pink noise from white by a sum of one-pole filters spread over the audio band, its level set afterwards. */
void fillPinkNoise (float* samples, int numSamples, juce::Random& random)
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0, b5 = 0.0, b6 = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto white = 2.0 * random.nextDouble() - 1.0;
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        samples[i] = (float) (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362);
        b6 = white * 0.115926;
    }
    auto sumOfSquares = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sumOfSquares += (double) samples[i] * samples[i];
    const auto gain = std::pow (10.0, -12.0 / 20.0) / std::sqrt (sumOfSquares / numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) (samples[i] * gain);
}

/** Ten seconds of a stereo test signal. */
juce::AudioBuffer<float> makeSignal (Signal kind)
{
    const auto totalSamples = static_cast<int> (sampleRate) * signalSeconds;
    juce::AudioBuffer<float> signal (2, totalSamples);
    signal.clear();
    juce::Random random (1);
    if (kind == Signal::sine)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < totalSamples; ++i)
                signal.setSample (ch, i, 0.5f * std::sin (0.0131f * i) + 0.05f * (random.nextFloat() - 0.5f));
    if (kind == Signal::pink)
        for (int ch = 0; ch < 2; ++ch)
            fillPinkNoise (signal.getWritePointer (ch), totalSamples, random); // one generator: each channel its own
    return signal;
}

/** The yardstick every case is measured against: JUCE's own plain stereo compressor with LUMO's default
    threshold and release, on the same signal. */
struct Yardstick
{
    Yardstick()
    {
        compressor.setThreshold (-18.0f);
        compressor.setRatio (4.0f);
        compressor.setAttack (3.0f);
        compressor.setRelease (100.0f);
        compressor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    }

    // kept out of line, so a profiler can count its instructions apart (callgrind --toggle-collect)
    __attribute__ ((noinline)) void process (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio (block);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
    }

    juce::dsp::Compressor<float> compressor;
};

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start) { return std::chrono::duration<double> (Clock::now() - start).count(); }

/** Feeds the signal through process in host-sized stereo blocks, looped, one block per iteration, and reports
    the time per stereo frame. With a yardstick, every block is followed by the same block of the signal through
    the yardstick, timed apart: the two take turns under the same load, so their ratio holds even on a busy
    machine, where each one's own time wanders. */
void runBlocks (benchmark::State& state,
                Signal kind,
                const std::function<void (juce::AudioBuffer<float>&)>& process,
                Yardstick* yardstick)
{
    juce::ScopedNoDenormals noDenormals; // as a host's audio thread runs
    const auto signal = makeSignal (kind);
    // silence gives the yardstick nothing to do: it takes the sine there, as it always did
    const auto yardstickSignal = makeSignal (kind == Signal::pink ? Signal::pink : Signal::sine);
    const auto totalSamples = signal.getNumSamples();
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    double seconds = 0.0, yardstickSeconds = 0.0;
    std::vector<double> blockSeconds, yardstickBlockSeconds; // for the medians
    blockSeconds.reserve (1 << 20);
    yardstickBlockSeconds.reserve (1 << 20);
    for (auto _ : state)
    {
        // a fresh copy each time, so the processed output never feeds back into the loop
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, position, blockSize);
        auto start = Clock::now();
        process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        const auto elapsed = secondsSince (start);
        seconds += elapsed;
        if (blockSeconds.size() < blockSeconds.capacity())
            blockSeconds.push_back (elapsed);
        if (yardstick != nullptr)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, yardstickSignal, ch, position, blockSize);
            start = Clock::now();
            yardstick->process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            const auto yardstickElapsed = secondsSince (start);
            yardstickSeconds += yardstickElapsed;
            if (yardstickBlockSeconds.size() < yardstickBlockSeconds.capacity())
                yardstickBlockSeconds.push_back (yardstickElapsed);
        }
        state.SetIterationTime (elapsed);
        position = (position + blockSize) % (totalSamples - blockSize);
    }

    const auto frames = (double) state.iterations() * blockSize;
    state.counters["nsPerFrame"] = benchmark::Counter (seconds * 1.0e9 / frames);
    state.counters["realTimeFactor"] = benchmark::Counter (frames / sampleRate / seconds);
    if (yardstick != nullptr && yardstickSeconds > 0.0)
        state.counters["xYardstick"] = benchmark::Counter (seconds / yardstickSeconds);

    // The median block, which a block interrupted by another process does not move: steadier than the mean when
    // the machine is busy.
    const auto median = [] (std::vector<double>& values) {
        const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
        std::nth_element (values.begin(), middle, values.end());
        return *middle;
    };
    if (! blockSeconds.empty())
        state.counters["medianNsPerFrame"] = benchmark::Counter (median (blockSeconds) * 1.0e9 / blockSize);
    if (! yardstickBlockSeconds.empty())
        state.counters["medianXYardstick"] =
            benchmark::Counter (median (blockSeconds) / median (yardstickBlockSeconds));
}

/** The whole processor, drift and engine, as a host runs it, paired with the yardstick. */
void runProcessor (benchmark::State& state, const std::function<void (LUMOAudioProcessor&)>& configure, Signal kind)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    configure (processor);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    Yardstick yardstick;
    runBlocks (
        state, kind, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); }, &yardstick);
}

/** The yardstick alone, for its own line in the table. */
void runYardstick (benchmark::State& state, Signal kind)
{
    Yardstick yardstick;
    runBlocks (
        state, kind, [&] (juce::AudioBuffer<float>& block) { yardstick.process (block); }, nullptr);
}

void defaults (LUMOAudioProcessor&) {}
void autoRelease (LUMOAudioProcessor& processor) { setParameter (processor, ParamIds::autoRelease, 1.0f); }

/** The defaults with another threshold: how the cost moves as the programme comes nearer the threshold. */
template <int thresholdDb> void defaultsAtThreshold (LUMOAudioProcessor& processor)
{
    setParameter (processor, ParamIds::threshold, (float) thresholdDb);
}

struct AudioCase
{
    const char* name;
    void (*configure) (LUMOAudioProcessor&); // nullptr: the yardstick alone
    Signal signal;
};

/** The audio cases in the order of the table. With a fixed number of blocks each runs exactly that many, so a
    profiler counting instructions (callgrind, perf stat) sees the same work on every build. */
void registerAudioCases (int fixedBlocks)
{
    const AudioCase cases[] = {
        { "juceCompressorYardstick", nullptr, Signal::sine },
        { "processorDefaults", defaults, Signal::sine },
        { "processorAutoRelease", autoRelease, Signal::sine },
        { "processorAutoReleaseSilence", autoRelease, Signal::silence },
        { "processorEveryStage", engageEveryStage, Signal::sine },
        { "processorEveryStageSilence", engageEveryStage, Signal::silence },
        { "processorDefaultsSilence", defaults, Signal::silence },
        { "pinkJuceCompressorYardstick", nullptr, Signal::pink },
        { "pinkDefaults", defaults, Signal::pink }, // threshold -18 dB
        { "pinkAutoRelease", autoRelease, Signal::pink },
        { "pinkEveryStage", engageEveryStage, Signal::pink },
        { "pinkDefaultsThreshold-40", defaultsAtThreshold<-40>, Signal::pink },
        { "pinkDefaultsThreshold-10", defaultsAtThreshold<-10>, Signal::pink },
    };
    for (const auto& audioCase : cases)
    {
        auto* registered = benchmark::RegisterBenchmark (audioCase.name, [audioCase] (benchmark::State& state) {
            if (audioCase.configure == nullptr)
                runYardstick (state, audioCase.signal);
            else
                runProcessor (state, audioCase.configure, audioCase.signal);
        });
        registered->UseManualTime();
        if (fixedBlocks > 0)
            registered->Iterations (fixedBlocks);
    }
}

/** The console report, then a table of every case's time per frame and its multiple of the yardstick (the
    median of the repetitions when there are any). */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& reports) override
    {
        for (const auto& run : reports)
        {
            const auto kind = run.run_type == Run::RT_Aggregate ? run.aggregate_name : std::string ("run");
            if (run.error_occurred || (kind != "run" && kind != "median"))
                continue;
            auto& entry = summary[run.run_name.function_name];
            if (entry.kind == "median" && kind == "run")
                continue;
            entry.kind = kind;
            const auto value = [&run] (const char* name) {
                const auto found = run.counters.find (name);
                return found != run.counters.end() ? found->second.value : 0.0;
            };
            entry.nsPerFrame = value ("nsPerFrame");
            entry.ratio = value ("xYardstick");
            entry.medianNsPerFrame = value ("medianNsPerFrame");
            entry.medianRatio = value ("medianXYardstick");
            if (entry.nsPerFrame <= 0.0)
                continue; // not an audio case
            if (std::find (order.begin(), order.end(), run.run_name.function_name) == order.end())
                order.push_back (run.run_name.function_name);
        }
        ConsoleReporter::ReportRuns (reports);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (order.empty())
            return; // no audio case ran
        auto& out = GetOutputStream();
        out << "\nns per stereo frame, and the multiple of the yardstick (JUCE's dsp::Compressor) measured beside "
               "it; the mean over every block, then the median block:\n";
        for (const auto& name : order)
        {
            const auto& entry = summary[name];
            out << "  " << juce::String (name).paddedRight (' ', 30)
                << juce::String (entry.nsPerFrame, 1).paddedLeft (' ', 8) << " ns";
            out << (entry.ratio > 0.0 ? juce::String (entry.ratio, 2).paddedLeft (' ', 8) + " x"
                                      : juce::String (" ").paddedRight (' ', 10));
            out << juce::String (entry.medianNsPerFrame, 1).paddedLeft (' ', 10) << " ns";
            if (entry.medianRatio > 0.0)
                out << juce::String (entry.medianRatio, 2).paddedLeft (' ', 8) << " x";
            out << "\n";
        }
        out.flush();
    }

private:
    struct Entry
    {
        std::string kind;
        double nsPerFrame = 0.0, ratio = 0.0, medianNsPerFrame = 0.0, medianRatio = 0.0;
    };
    std::map<std::string, Entry> summary;
    std::vector<std::string> order;
};
} // namespace

int main (int argc, char** argv)
{
    // --blocks=N: every audio case runs N blocks of 512 samples, for counting instructions per frame
    int fixedBlocks = 0;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument.startsWith ("--blocks="))
            fixedBlocks = std::max (1, argument.fromFirstOccurrenceOf ("=", false, false).getIntValue());
        else
            arguments.push_back (argv[i]);
    }
    auto numArguments = (int) arguments.size();
    registerAudioCases (fixedBlocks);
    benchmark::Initialize (&numArguments, arguments.data());
    if (benchmark::ReportUnrecognizedArguments (numArguments, arguments.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
