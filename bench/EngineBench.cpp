#include "engine/LUMOAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalSeconds = 10;

/** A long stereo signal processed through the whole processor in host-sized blocks, looped. */
void processorDefaults (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto totalSamples = static_cast<int> (sampleRate) * signalSeconds;
    juce::AudioBuffer<float> signal (2, totalSamples);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < totalSamples; ++i)
            signal.setSample (ch, i, 0.5f * std::sin (0.0131f * i) + 0.05f * (random.nextFloat() - 0.5f));

    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, position, blockSize);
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
BENCHMARK (processorDefaults);
} // namespace

BENCHMARK_MAIN();
