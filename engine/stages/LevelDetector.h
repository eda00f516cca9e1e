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

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as processChannel on each. */
    std::array<ChannelLevel, 2>
    processStereo (__m128 sideChain, __m128 driftFactor, bool useShortAverage, bool needsRms) noexcept;
#endif

    bool isPeakBlendMoving() const noexcept { return peakSmooth.isSmoothing(); }
    float getPeakBlend() const noexcept { return peakBlend; } // 1 peak, 0 RMS, this sample
    float getCurrentPeakBlend() const noexcept { return peakSmooth.getCurrentValue(); }

private:
    static constexpr double peakRampSeconds = 0.008;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float> peakSmooth;
    StereoBiquad emphasis; // left and right
    // two one-pole stages; lanes 0 and 1 hold left and right, so both channels can step together
    alignas (16) std::array<float, 4> rmsStage1 {}, rmsStage2 {};
    alignas (16) std::array<float, 4> peakLevel {}, type3Level {};
    float rmsTimeMs = 12.0f, rmsTimeCoeff = 0.0f, rmsCoeff = 0.0f;
    float type3TimeMs = 3.0f, type3TimeCoeff = 0.0f, type3Coeff = 0.0f;
    float peakCoeff = 0.0f, peakBlend = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelDetector)
};

inline LevelDetector::ChannelLevel LevelDetector::processChannel (
    int channel, float sideChain, float driftFactor, bool useShortAverage, bool needsRms) noexcept
{
    const auto c = (size_t) channel;
    const auto e = emphasis.processSample (channel, sideChain) * driftFactor;

    auto& m0 = rmsStage1[c];
    auto& m1 = rmsStage2[c];
    const auto squared = e * e;
    m0 = squared + (m0 - squared) * rmsCoeff;
    m1 = m0 + (m1 - m0) * rmsCoeff + 1.0e-20f;
    // the pure peak detector ignores the RMS; skip its square root unless the automatic release reads it
    const auto rms = needsRms || peakBlend < 1.0f ? std::sqrt (m1) : 0.0f;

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

#if LUMO_STEREO_SSE
inline std::array<LevelDetector::ChannelLevel, 2>
LevelDetector::processStereo (__m128 sideChain, __m128 driftFactor, bool useShortAverage, bool needsRms) noexcept
{
    const auto e = _mm_mul_ps (emphasis.processStereo (sideChain), driftFactor);

    const auto coefficient = _mm_set1_ps (rmsCoeff);
    const auto squared = _mm_mul_ps (e, e);
    auto m0 = _mm_load_ps (rmsStage1.data());
    m0 = _mm_add_ps (squared, _mm_mul_ps (_mm_sub_ps (m0, squared), coefficient));
    const auto m1 =
        _mm_add_ps (_mm_add_ps (m0, _mm_mul_ps (_mm_sub_ps (_mm_load_ps (rmsStage2.data()), m0), coefficient)),
                    _mm_set1_ps (1.0e-20f));
    _mm_store_ps (rmsStage1.data(), m0);
    _mm_store_ps (rmsStage2.data(), m1);
    const auto rms = needsRms || peakBlend < 1.0f ? _mm_sqrt_ps (m1) : _mm_setzero_ps();

    const auto rectified = StereoLanes::abs (e);
    auto peak = _mm_load_ps (peakLevel.data());
    peak = _mm_add_ps (rectified, _mm_mul_ps (_mm_sub_ps (peak, rectified), _mm_set1_ps (peakCoeff)));
    _mm_store_ps (peakLevel.data(), peak);

    const auto blend = _mm_set1_ps (peakBlend);
    const auto zero = _mm_setzero_ps(), ten = _mm_set1_ps (10.0f);
    auto level = StereoLanes::limit (
        zero, ten, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - peakBlend), rms), _mm_mul_ps (blend, peak)));
    if (useShortAverage)
    {
        auto shortAverage = _mm_load_ps (type3Level.data());
        shortAverage =
            _mm_add_ps (rectified, _mm_mul_ps (_mm_sub_ps (shortAverage, rectified), _mm_set1_ps (type3Coeff)));
        _mm_store_ps (type3Level.data(), shortAverage);
        level = StereoLanes::limit (
            zero, ten, _mm_add_ps (shortAverage, _mm_mul_ps (_mm_sub_ps (level, shortAverage), blend)));
    }
    return { { { StereoLanes::left (rectified), StereoLanes::left (rms), StereoLanes::left (level) },
               { StereoLanes::right (rectified), StereoLanes::right (rms), StereoLanes::right (level) } } };
}
#endif
