#include "engine/LUMOAudioProcessor.h"
#include "engine/ParameterIds.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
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

/** Ten seconds of a stereo test signal, a -6 dBFS sine with a little noise, or silence. */
juce::AudioBuffer<float> makeSignal (bool isSilent)
{
    const auto totalSamples = static_cast<int> (sampleRate) * signalSeconds;
    juce::AudioBuffer<float> signal (2, totalSamples);
    signal.clear();
    juce::Random random (1);
    if (! isSilent)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < totalSamples; ++i)
                signal.setSample (ch, i, 0.5f * std::sin (0.0131f * i) + 0.05f * (random.nextFloat() - 0.5f));
    return signal;
}

/** Feeds the signal through process in host-sized stereo blocks, looped, one block per iteration. */
void runBlocks (benchmark::State& state, bool isSilent, const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    const auto signal = makeSignal (isSilent);
    const auto totalSamples = signal.getNumSamples();
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        // a fresh copy each time, so the processed output never feeds back into the loop
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, position, blockSize);
        process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position = (position + blockSize) % (totalSamples - blockSize);
    }

    // One block per iteration: audio seconds per CPU second, and nanoseconds per stereo frame.
    state.counters["realTimeFactor"] =
        benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["nsPerFrame"] = benchmark::Counter (
        blockSize * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** The whole processor, drift and engine, as a host runs it. */
void runProcessor (benchmark::State& state, const std::function<void (LUMOAudioProcessor&)>& configure, bool isSilent)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    configure (processor);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    runBlocks (state, isSilent, [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
}

/** The yardstick every case is measured against: JUCE's own plain stereo compressor on the same signal, with
    LUMO's default threshold and release. Its cost moves with the machine as LUMO's does, so the ratio holds
    from one machine to the next where nanoseconds do not. */
void juceCompressorYardstick (benchmark::State& state)
{
    juce::dsp::Compressor<float> compressor;
    compressor.setThreshold (-18.0f);
    compressor.setRatio (4.0f);
    compressor.setAttack (3.0f);
    compressor.setRelease (100.0f);
    compressor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    juce::ScopedNoDenormals noDenormals; // as the processor runs
    runBlocks (state, false, [&] (juce::AudioBuffer<float>& block) {
        juce::dsp::AudioBlock<float> audio (block);
        compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });
}
BENCHMARK (juceCompressorYardstick); // first, so every later case can be printed as a ratio to it

void processorDefaults (benchmark::State& state)
{
    runProcessor (
        state, [] (LUMOAudioProcessor&) {}, false);
}
BENCHMARK (processorDefaults);

void processorAutoRelease (benchmark::State& state)
{
    runProcessor (
        state, [] (LUMOAudioProcessor& processor) { setParameter (processor, ParamIds::autoRelease, 1.0f); }, false);
}
BENCHMARK (processorAutoRelease);

void processorAutoReleaseSilence (benchmark::State& state)
{
    runProcessor (
        state, [] (LUMOAudioProcessor& processor) { setParameter (processor, ParamIds::autoRelease, 1.0f); }, true);
}
BENCHMARK (processorAutoReleaseSilence);

void processorEveryStage (benchmark::State& state) { runProcessor (state, engageEveryStage, false); }
BENCHMARK (processorEveryStage);

void processorEveryStageSilence (benchmark::State& state) { runProcessor (state, engageEveryStage, true); }
BENCHMARK (processorEveryStageSilence);

void processorDefaultsSilence (benchmark::State& state)
{
    runProcessor (
        state, [] (LUMOAudioProcessor&) {}, true);
}
BENCHMARK (processorDefaultsSilence);

/** The console report with one more column, each case's time per frame as a multiple of the yardstick's
    (mean to mean, median to median), and a summary table of those ratios at the end. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& reports) override
    {
        auto withRatios = reports;
        for (auto& run : withRatios)
        {
            const auto found = run.counters.find ("nsPerFrame");
            if (run.error_occurred || found == run.counters.end())
                continue;
            const auto nsPerFrame = found->second.value;
            const auto kind = run.run_type == Run::RT_Aggregate ? run.aggregate_name : std::string ("run");
            if (kind != "run" && kind != "mean" && kind != "median")
                continue; // a ratio of spreads says nothing
            if (run.run_name.function_name == yardstickName)
            {
                yardstickNs[kind] = nsPerFrame;
                continue;
            }
            const auto yardstick = yardstickNs.find (kind);
            if (yardstick == yardstickNs.end() || yardstick->second <= 0.0)
                continue;
            const auto ratio = nsPerFrame / yardstick->second;
            run.counters["xYardstick"] = benchmark::Counter (ratio);
            summary[run.run_name.function_name][kind] = { nsPerFrame, ratio };
            if (std::find (order.begin(), order.end(), run.run_name.function_name) == order.end())
                order.push_back (run.run_name.function_name);
        }
        ConsoleReporter::ReportRuns (withRatios);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (order.empty())
            return;
        auto& out = GetOutputStream();
        out << "\nLUMO against the yardstick (" << yardstickName << "), ns per stereo frame:\n";
        for (const auto& name : order)
        {
            const auto& kinds = summary[name];
            // the median of repetitions when there are any, else the single run
            const auto chosen = kinds.count ("median") != 0 ? kinds.at ("median") : kinds.begin()->second;
            out << "  " << juce::String (name).paddedRight (' ', 30)
                << juce::String (chosen.nsPerFrame, 1).paddedLeft (' ', 8) << " ns  "
                << juce::String (chosen.ratio, 2).paddedLeft (' ', 6) << " x\n";
        }
        out.flush();
    }

private:
    struct Entry
    {
        double nsPerFrame = 0.0, ratio = 0.0;
    };
    static constexpr const char* yardstickName = "juceCompressorYardstick";
    std::map<std::string, double> yardstickNs;
    std::map<std::string, std::map<std::string, Entry>> summary;
    std::vector<std::string> order;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
