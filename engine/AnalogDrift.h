#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One block's drift values: per-channel factors (input gain, drive pre-gain, detector, transformer pre-gain),
    the output factor, the release-time factor and two small level offsets in dB. All factors are exactly 1 and
    both offsets 0 while the drive is 0. */
struct DriftSnapshot
{
    enum Entry
    {
        inputLeft = 0,
        inputRight,
        driveLeft,
        driveRight,
        detectorLeft,
        detectorRight,
        transformerLeft,
        transformerRight,
        output,
        releaseTime,
        levelOffsetDb,
        thresholdOffsetDb,
        numEntries
    };

    std::array<float, numEntries> values { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f };

    float operator[] (int entry) const noexcept { return values[static_cast<size_t> (entry)]; }
};

/** A slowly wandering factor around 1 that draws a new random target every few blocks. */
struct DriftGenerator
{
    float value = 1.0f;
    float target = 1.0f;
    float timeMs = 6.0f;
    float driftDepth = 0.0003f;
    int holdBlocks = 0;

    void step (juce::Random& random, int blockSize, double sampleRate) noexcept;
};

/** Small random wander of an analogue signal path, deeper with more drive and independent per channel in dual
    mono. Audio thread (once per block) and prepareToPlay only. */
class AnalogDrift
{
public:
    AnalogDrift() = default;

    void prepare (double newSampleRate, int newBlockSize);
    DriftSnapshot nextSnapshot (bool dualMono, float drive) noexcept;

    /** A level ratio as a tiny dB offset, limited to +-0.02 dB. */
    static float driftOffsetDb (float value) noexcept;

private:
    juce::Random random { static_cast<juce::int64> (0xfeed5eed) };
    double sampleRate = 44100.0;
    int blockSize = 64;
    std::array<DriftGenerator, 6> generators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogDrift)
};
