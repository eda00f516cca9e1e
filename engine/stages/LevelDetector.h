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

    /** A stereo sample's detection, left in lane 0 and right in lane 1. */
    struct StereoLevels
    {
        __m128 rectified, rms, level;
    };

    /** The detector for a run of samples whose blend holds still, with its state in locals (see StereoBiquad::Run):
        the same values as processStereo, sample by sample. */
    struct Run
    {
        StereoBiquad::Run emphasis;
        __m128 rms1, rms2, peak, shortAverage;
        __m128 rmsCoeff, peakCoeff, shortCoeff, blend, rmsWeight;
        bool useShortAverage, computesRms, isPurePeak;

        forcedinline StereoLevels process (__m128 sideChain, __m128 driftFactor) noexcept
        {
            return levelsOf (_mm_mul_ps (emphasis.process (sideChain), driftFactor));
        }

        /** The RMS, peak and level of the emphasised signal. */
        StereoLevels levelsOf (__m128 e) noexcept
        {
            const auto squared = _mm_mul_ps (e, e);
            rms1 = _mm_add_ps (squared, _mm_mul_ps (_mm_sub_ps (rms1, squared), rmsCoeff));
            rms2 =
                _mm_add_ps (_mm_add_ps (rms1, _mm_mul_ps (_mm_sub_ps (rms2, rms1), rmsCoeff)), _mm_set1_ps (1.0e-20f));
            const auto rms = computesRms ? _mm_sqrt_ps (rms2) : _mm_setzero_ps();

            const auto rectified = StereoLanes::abs (e);
            peak = _mm_add_ps (rectified, _mm_mul_ps (_mm_sub_ps (peak, rectified), peakCoeff));

            const auto zero = _mm_setzero_ps(), ten = _mm_set1_ps (10.0f);
            // The pure peak detector skips the RMS: the blend 0 x 0 + 1 x peak is the peak itself, which is never
            // below +0.
            auto level = isPurePeak ? StereoLanes::limit (zero, ten, peak)
                                    : StereoLanes::limit (
                                        zero, ten, _mm_add_ps (_mm_mul_ps (rmsWeight, rms), _mm_mul_ps (blend, peak)));
            if (useShortAverage)
            {
                shortAverage = _mm_add_ps (rectified, _mm_mul_ps (_mm_sub_ps (shortAverage, rectified), shortCoeff));
                level = StereoLanes::limit (
                    zero, ten, _mm_add_ps (shortAverage, _mm_mul_ps (_mm_sub_ps (level, shortAverage), blend)));
            }
            return { rectified, rms, level };
        }
    };

    /** needsRms: the caller reads the RMS; the blend alone may need it too. */
    Run begin (bool useShortAverage, bool needsRms) const noexcept
    {
        return { emphasis.begin(),
                 _mm_load_ps (rmsStage1.data()),
                 _mm_load_ps (rmsStage2.data()),
                 _mm_load_ps (peakLevel.data()),
                 _mm_load_ps (type3Level.data()),
                 _mm_set1_ps (rmsCoeff),
                 _mm_set1_ps (peakCoeff),
                 _mm_set1_ps (type3Coeff),
                 _mm_set1_ps (peakBlend),
                 _mm_set1_ps (1.0f - peakBlend),
                 useShortAverage,
                 needsRms || peakBlend < 1.0f, // the pure peak detector ignores the RMS: skip its square root
                 ! needsRms && peakBlend == 1.0f };
    }

    void end (const Run& run) noexcept
    {
        emphasis.end (run.emphasis);
        _mm_store_ps (rmsStage1.data(), run.rms1);
        _mm_store_ps (rmsStage2.data(), run.rms2);
        _mm_store_ps (peakLevel.data(), run.peak);
        _mm_store_ps (type3Level.data(), run.shortAverage);
    }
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
    auto run = begin (useShortAverage, needsRms);
    const auto levels = run.process (sideChain, driftFactor);
    end (run);
    return {
        { { StereoLanes::left (levels.rectified), StereoLanes::left (levels.rms), StereoLanes::left (levels.level) },
          { StereoLanes::right (levels.rectified),
            StereoLanes::right (levels.rms),
            StereoLanes::right (levels.level) } }
    };
}
#endif
