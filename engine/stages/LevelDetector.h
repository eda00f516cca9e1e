#pragma once

#include "engine/stages/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

/** Turns the side-chain signal into a detector level per channel: a per-type emphasis filter, then a blend of
    an RMS and a peak follower chosen by the "Detector" switch. Audio thread, except prepare. */
class LevelDetector
{
public:
    LevelDetector() = default;

    /** What one channel's detection produced this sample; the automatic release reads all of it. */
    struct ChannelLevel
    {
        float rectified = 0.0f; // |emphasised signal|
        float rms = 0.0f;
        float level = 0.0f; // 0..10
    };

    void prepare (double sampleRate, int compressorType, bool isPeakDetector) noexcept;
    void reset() noexcept; // detector state only
    void snap (bool isPeakDetector) noexcept { peakSmooth.setCurrentAndTargetValue (isPeakDetector ? 1.0f : 0.0f); }
    void setBlockTarget (bool isPeakDetector) noexcept { peakSmooth.setTargetValue (isPeakDetector ? 1.0f : 0.0f); }

    /** Redesigns the emphasis filter for a compressor type and clears its state. */
    void designEmphasis (int compressorType) noexcept;

    /** Once per block: lets the RMS and short-average time constants follow the release time. */
    void prepareBlock (float releaseTargetMs, float releaseCurrentMs) noexcept;

    /** Once per sample, before the channel work: the peak/RMS blend shared by both channels. */
    void advance() noexcept { peakBlend = peakSmooth.getNextValue(); }

    /** One channel's detection of the side-chain value; the drift factor scales the emphasised signal. With
        the short average on (the last type under automatic release) the RMS is replaced by a rectified mean.
        The returned RMS is 0 when neither the blend nor the caller needs it. */
    ChannelLevel
    processChannel (int channel, float sideChain, float driftFactor, bool useShortAverage, bool needsRms) noexcept;

    bool isPeakBlendMoving() const noexcept { return peakSmooth.isSmoothing(); }
    float getPeakBlend() const noexcept { return peakBlend; } // 1 peak, 0 RMS, this sample
    float getCurrentPeakBlend() const noexcept { return peakSmooth.getCurrentValue(); }

private:
    static constexpr double peakRampSeconds = 0.008;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float> peakSmooth;
    std::array<Biquad, 2> emphasis;                  // left, right
    std::array<std::array<float, 2>, 2> rmsState {}; // per channel, two one-pole stages
    std::array<float, 2> peakLevel {}, type3Level {};
    float rmsTimeMs = 12.0f, rmsTimeCoeff = 0.0f, rmsCoeff = 0.0f;
    float type3TimeMs = 3.0f, type3TimeCoeff = 0.0f, type3Coeff = 0.0f;
    float peakCoeff = 0.0f, peakBlend = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelDetector)
};

inline LevelDetector::ChannelLevel LevelDetector::processChannel (
    int channel, float sideChain, float driftFactor, bool useShortAverage, bool needsRms) noexcept
{
    const auto c = (size_t) channel;
    const auto e = emphasis[c].processSample (sideChain) * driftFactor;

    auto& m = rmsState[c];
    const auto squared = e * e;
    m[0] = squared + (m[0] - squared) * rmsCoeff;
    m[1] = m[0] + (m[1] - m[0]) * rmsCoeff + 1.0e-20f;
    // the pure peak detector ignores the RMS; skip its square root unless the automatic release reads it
    const auto rms = needsRms || peakBlend < 1.0f ? std::sqrt (m[1]) : 0.0f;

    const auto rectified = std::abs (e);
    peakLevel[c] = rectified + (peakLevel[c] - rectified) * peakCoeff;

    auto level = juce::jlimit (0.0f, 10.0f, (1.0f - peakBlend) * rms + peakBlend * peakLevel[c]);
    if (useShortAverage)
    {
        type3Level[c] = rectified + (type3Level[c] - rectified) * type3Coeff;
        level = juce::jlimit (0.0f, 10.0f, type3Level[c] + (level - type3Level[c]) * peakBlend);
    }
    return { rectified, rms, level };
}
