/*
 * Produces one set of slowly wandering factors per audio block: six generators each ease toward a
 * random target near 1, and nextSnapshot maps their values onto the snapshot's per-channel,
 * output, release and offset entries. prepare comes first; it reseeds the random source, draws
 * each generator's time constant and resets every generator to 1. The depth follows the drive and
 * is set on every nextSnapshot call before any generator steps, so a drive of 0 leaves every
 * factor at 1 and both offsets at 0.
 */
#include "engine/AnalogDrift.h"

#include <cmath>

void DriftGenerator::step (juce::Random& random, int numSamples, double sampleRate) noexcept
{
    // A target lasts one to three blocks: after a new draw, nextInt (3) holds it for 0, 1 or 2
    // further blocks.
    if (holdBlocks > 0)
    {
        --holdBlocks;
    }
    else
    {
        // The target lies within driftDepth of 1, e.g. 0.9997 to 1.0003 for a depth of 0.0003.
        target = 1.0f + driftDepth * (2.0f * random.nextFloat() - 1.0f);
        holdBlocks = random.nextInt (3);
    }

    // At least one sample keeps the exponent finite; 6 ms at 48 kHz is 288 samples.
    const auto timeSamples = juce::jmax (static_cast<double> (timeMs) / 1000.0 * sampleRate, 1.0);
    // One-pole approach over the whole block: 64 samples against 288 covers 1 - exp (-64 / 288),
    // about 0.20, of the gap to the target.
    const auto approach = static_cast<float> (1.0 - std::exp (-numSamples / timeSamples));
    // The limit of five depths around 1 also pins the value at exactly 1 when the depth is 0.
    value = juce::jlimit (1.0f - 5.0f * driftDepth, 1.0f + 5.0f * driftDepth, value + (target - value) * approach);
}

void AnalogDrift::prepare (double newSampleRate, int newBlockSize)
{
    // A non-positive rate would make every time constant meaningless, so it falls back to 44100.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = juce::jmax (newBlockSize, 1);

    // Reseeded from the clock so that two instances, and two runs, drift differently.
    random.setSeedRandomly();

    // Each pair is a base and a span in ms, so the first generator takes 6 to 10 ms, e.g. 6 + 4 *
    // 0.5 = 8 ms.
    static constexpr std::array<std::pair<float, float>, 6> timeRangesMs {
        { { 6.0f, 4.0f }, { 4.0f, 4.0f }, { 4.0f, 4.0f }, { 3.0f, 3.0f }, { 6.0f, 6.0f }, { 8.0f, 4.0f } }
    };
    for (size_t i = 0; i < generators.size(); ++i)
        generators[i].timeMs = juce::jmax (1.0f, timeRangesMs[i].first + timeRangesMs[i].second * random.nextFloat());

    // Every prepare starts undrifted, whatever the previous run left behind.
    for (auto& generator : generators)
    {
        generator.value = 1.0f;
        generator.target = 1.0f;
        generator.holdBlocks = 0;
    }
}

DriftSnapshot AnalogDrift::nextSnapshot (bool dualMono, float drive) noexcept
{
    DriftSnapshot snapshot;

    // Unlinked channels drift ten times deeper: their differences are what dual mono is heard by.
    const auto depth = juce::jlimit (0.0f, 1.0f, drive) * (dualMono ? 0.003f : 0.0003f);
    // g0 serves both channels when linked, g1 and g2 each channel in dual mono, g3 the output and
    // threshold offset, g4 the level offset, g5 the release.
    auto& [g0, g1, g2, g3, g4, g5] = generators;
    g0.driftDepth = g1.driftDepth = g2.driftDepth = depth;
    g3.driftDepth = 0.8f * depth;
    g4.driftDepth = 0.6f * depth;
    g5.driftDepth = 0.5f * depth;

    for (auto* generator : { &g0, &g3, &g4, &g5 })
        generator->step (random, blockSize, sampleRate);
    // g1 and g2 step only in dual mono; otherwise they keep the value they last reached until dual
    // mono returns.
    if (dualMono)
    {
        g1.step (random, blockSize, sampleRate);
        g2.step (random, blockSize, sampleRate);
    }

    const auto left = dualMono ? g1.value : g0.value;
    const auto right = dualMono ? g2.value : g0.value;
    // Steps by two over the left and right pairs, which relies on each left entry sitting directly
    // before its right one in the enum.
    for (int entry = DriftSnapshot::inputLeft; entry <= DriftSnapshot::transformerRight; entry += 2)
    {
        snapshot.values[static_cast<size_t> (entry)] = left;
        snapshot.values[static_cast<size_t> (entry + 1)] = right;
    }
    snapshot.values[DriftSnapshot::output] = g3.value;
    // The power of 0.3 flattens the release drift: 1.003 becomes about 1.0009.
    snapshot.values[DriftSnapshot::releaseTime] = std::pow (g5.value, 0.3f);
    // A coin flip mirrors the value about 1, so 1.002 may read as 0.998 and the offset's sign
    // varies independently of the generator.
    snapshot.values[DriftSnapshot::levelOffsetDb] = driftOffsetDb (random.nextBool() ? g4.value : 2.0f - g4.value);
    snapshot.values[DriftSnapshot::thresholdOffsetDb] = driftOffsetDb (random.nextBool() ? g3.value : 2.0f - g3.value);
    return snapshot;
}

float AnalogDrift::driftOffsetDb (float value) noexcept
{
    // The inner limit keeps the logarithm finite; 1.001 gives about 0.0087 dB, well inside the
    // outer limit.
    return juce::jlimit (-0.02f, 0.02f, 20.0f * std::log10 (juce::jlimit (0.5f, 2.0f, value)));
}
