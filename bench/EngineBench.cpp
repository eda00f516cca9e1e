#include "engine/LUMOAudioProcessor.h"
#include "engine/ParameterIds.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <functional>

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

/** A long stereo signal processed through the whole processor in host-sized blocks, looped. */
void runProcessor (benchmark::State& state, const std::function<void (LUMOAudioProcessor&)>& configure, bool isSilent)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    configure (processor);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto totalSamples = static_cast<int> (sampleRate) * signalSeconds;
    juce::AudioBuffer<float> signal (2, totalSamples);
    signal.clear();
    juce::Random random (1);
    if (! isSilent)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < totalSamples; ++i)
                signal.setSample (ch, i, 0.5f * std::sin (0.0131f * i) + 0.05f * (random.nextFloat() - 0.5f));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        // a fresh copy each time, so the processed output never feeds back into the loop
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, position, blockSize);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position = (position + blockSize) % (totalSamples - blockSize);
    }

    // One block per iteration: audio seconds per CPU second, and nanoseconds per stereo frame.
    state.counters["realTimeFactor"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["nsPerFrame"] = benchmark::Counter (blockSize * 1.0e-9,
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

void processorDefaults (benchmark::State& state)
{
    runProcessor (state, [] (LUMOAudioProcessor&) {}, false);
}
BENCHMARK (processorDefaults);

void processorAutoRelease (benchmark::State& state)
{
    runProcessor (state, [] (LUMOAudioProcessor& processor) { setParameter (processor, ParamIds::autoRelease, 1.0f); }, false);
}
BENCHMARK (processorAutoRelease);

void processorEveryStage (benchmark::State& state)
{
    runProcessor (state, engageEveryStage, false);
}
BENCHMARK (processorEveryStage);

void processorEveryStageSilence (benchmark::State& state)
{
    runProcessor (state, engageEveryStage, true);
}
BENCHMARK (processorEveryStageSilence);

void processorDefaultsSilence (benchmark::State& state)
{
    runProcessor (state, [] (LUMOAudioProcessor&) {}, true);
}
BENCHMARK (processorDefaultsSilence);
} // namespace

BENCHMARK_MAIN();
