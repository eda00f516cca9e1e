#pragma once

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/SimdMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

/** Turns the envelope into the compressor's gain for each of the four compressor types, and keeps the
    threshold and knee ramps. Audio thread. */
class GainComputer
{
public:
    GainComputer() = default;

    void prepare (double sampleRate, float thresholdDb, bool isSoftKnee) noexcept;
    void snap (float thresholdDb, bool isSoftKnee) noexcept;
    void setBlockTarget (float thresholdDb, bool isSoftKnee, int compressorType) noexcept;

    /** Once per sample, before the channel work: one ramp for both channels. Returns the sample's threshold. */
    float advance (float thresholdOffsetDb) noexcept
    {
        kneeHardness = kneeHardnessSmooth.getNextValue();
        thresholdDb = thresholdSmooth.getNextValue() + thresholdOffsetDb + typeOffsetDb;
        return thresholdDb;
    }

    struct Gain
    {
        float linear = 1.0f, decibels = 0.0f;
    };

    Gain process (float envelope) noexcept
    {
        // a held or settled envelope asks for the same gain again: no logarithm and power for it
        if (envelope != lastEnvelope || thresholdDb != lastThresholdDb || kneeHardness != lastKneeHardness
            || type != lastType)
        {
            lastGain = compute (envelope, thresholdDb, type, kneeHardness);
            lastEnvelope = envelope;
            lastThresholdDb = thresholdDb;
            lastKneeHardness = kneeHardness;
            lastType = type;
        }
        return lastGain;
    }

    /** process for each envelope of a run while the threshold and knee hold still (after advance), four samples
        at a time. */
    void processRun (const float* envelope, float* linear, float* decibels, int numSamples) noexcept;

    /** Linear gain for an envelope level; knee hardness 1 is a hard knee, 0 the full soft knee. */
    static float computeGain (float envelope, float thresholdDb, int compressorType, float kneeHardness) noexcept
    {
        return compute (envelope, thresholdDb, compressorType, kneeHardness).linear;
    }

    /** The same gain, with its value in dB as well (0 or below), so callers need no logarithm of their own. */
    static Gain compute (float envelope, float thresholdDb, int compressorType, float kneeHardness) noexcept
    {
        const auto changeDb = changeDbFor (levelDbOf (envelope), thresholdDb, compressorType, kneeHardness);
        return { linearOf (changeDb), changeDb };
    }

    float getThresholdDb() const noexcept { return thresholdDb; } // this sample's effective threshold
    float getKneeHardness() const noexcept { return kneeHardness; }
    float getCurrentThresholdDb() const noexcept { return thresholdSmooth.getCurrentValue(); }
    float getCurrentKneeHardness() const noexcept { return kneeHardnessSmooth.getCurrentValue(); }
    int getType() const noexcept { return type; }
    bool isRamping() const noexcept { return thresholdSmooth.isSmoothing() || kneeHardnessSmooth.isSmoothing(); }

private:
    // 20 log10 and 10^(x/20) through base 2, with the engine's own logarithm and power: within 4e-7 dB and
    // 1e-8 of the library's, and four samples of a run take them at once
    static constexpr float decibelsPerOctave = 6.0205999f, octavesPerDecibel = 1.0f / decibelsPerOctave;

    static float levelDbOf (float envelope) noexcept
    {
        const auto v = envelope + 1.0e-20f;
        return v > 0.0f ? std::max (decibelsPerOctave * Decibels::fastLog2 (v), -100.0f) : -100.0f;
    }

    static float linearOf (float changeDb) noexcept
    {
        return changeDb > -100.0f ? Decibels::fastExp2 (changeDb * octavesPerDecibel) : 0.0f;
    }

    static float changeDbFor (float levelDb, float thresholdDb, int compressorType, float kneeHardness) noexcept;
#if LUMO_STEREO_SSE
    /** changeDbFor of four levels, to the bit. */
    static __m128 changeDbLanes (__m128 levelDb, float thresholdDb, int compressorType, float kneeHardness) noexcept;
#endif

    struct TypeRatio
    {
        float base, growthOver12Db;
    };

    // ratios grow with the overshoot; the last type has its own programme-dependent curve
    static constexpr TypeRatio typeRatios[] = { { 5.0f, 1.5f }, { 3.5f, 1.5f }, { 4.5f, 0.4f }, { 2.5f, 0.0f } };

    static float smoothStep (float t) noexcept { return t * t * (3.0f - 2.0f * t); }
    static float kneeTarget (bool isSoftKnee) noexcept { return isSoftKnee ? 0.0f : 1.0f; }

    static constexpr double thresholdRampSeconds = 0.025, kneeRampSeconds = 0.008;
    juce::SmoothedValue<float> thresholdSmooth, kneeHardnessSmooth;
    int type = 0;
    float typeOffsetDb = 0.0f; // the second type sits 2 dB lower
    float thresholdDb = -18.0f, kneeHardness = 1.0f;
    float lastEnvelope = -1.0f, lastThresholdDb = 0.0f, lastKneeHardness = 0.0f; // what lastGain was computed for
    int lastType = -1;
    Gain lastGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainComputer)
};

inline float
GainComputer::changeDbFor (float levelDb, float thresholdDb, int compressorType, float kneeHardness) noexcept
{
    const auto over = levelDb - thresholdDb;
    const auto overshoot = std::max (over, 0.0f);

    const auto kneeWidth = (std::max (-thresholdDb, 0.0f) * 0.35f + 2.5f) * (1.0f - kneeHardness);

    const auto t = juce::jlimit (0, 3, compressorType);
    const auto ratio = t == 3 ? 2.5f + 0.5f * smoothStep (juce::jlimit (0.0f, 1.0f, (overshoot - 8.0f) / 6.0f))
                                    + 1.25f * smoothStep (juce::jlimit (0.0f, 1.0f, (overshoot - 14.0f) / 10.0f))
                              : typeRatios[t].base + typeRatios[t].growthOver12Db * std::min (overshoot, 12.0f) / 12.0f;
    const auto slope = 1.0f - 1.0f / ratio;

    auto changeDb = 0.0f;
    if (kneeWidth < 1.0e-6f)
    {
        changeDb = over > 0.0f ? -slope * over : 0.0f;
    }
    else if (over <= -kneeWidth * 0.5f)
    {
        changeDb = 0.0f;
    }
    else if (over < kneeWidth * 0.5f)
    {
        const auto intoKnee = over + kneeWidth * 0.5f;
        changeDb = -slope * intoKnee * intoKnee / (2.0f * kneeWidth);
    }
    else
    {
        changeDb = -slope * over;
    }

    // deep reduction is softened a little: 1 % per dB, at most 15 %
    changeDb = std::max (changeDb, -48.0f);
    changeDb *= juce::jlimit (0.85f, 1.0f, 1.0f - 0.01f * std::abs (changeDb));
    return changeDb;
}

#if LUMO_STEREO_SSE
inline __m128
GainComputer::changeDbLanes (__m128 levelDb, float thresholdDb, int compressorType, float kneeHardness) noexcept
{
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const auto over = _mm_sub_ps (levelDb, _mm_set1_ps (thresholdDb));
    const auto overshoot = SimdMath::max (over, zero);

    const auto kneeWidth = (std::max (-thresholdDb, 0.0f) * 0.35f + 2.5f) * (1.0f - kneeHardness);

    const auto t = juce::jlimit (0, 3, compressorType);
    __m128 ratio;
    if (t == 3)
    {
        const auto smoothStepLanes = [] (__m128 u) {
            return _mm_mul_ps (_mm_mul_ps (u, u), _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_set1_ps (2.0f), u)));
        };
        const auto early =
            StereoLanes::limit (zero, one, _mm_div_ps (_mm_sub_ps (overshoot, _mm_set1_ps (8.0f)), _mm_set1_ps (6.0f)));
        const auto late = StereoLanes::limit (
            zero, one, _mm_div_ps (_mm_sub_ps (overshoot, _mm_set1_ps (14.0f)), _mm_set1_ps (10.0f)));
        ratio = _mm_add_ps (_mm_add_ps (_mm_set1_ps (2.5f), _mm_mul_ps (_mm_set1_ps (0.5f), smoothStepLanes (early))),
                            _mm_mul_ps (_mm_set1_ps (1.25f), smoothStepLanes (late)));
    }
    else
    {
        const auto growth =
            _mm_mul_ps (_mm_set1_ps (typeRatios[t].growthOver12Db), SimdMath::min (overshoot, _mm_set1_ps (12.0f)));
        ratio = _mm_add_ps (_mm_set1_ps (typeRatios[t].base), _mm_div_ps (growth, _mm_set1_ps (12.0f)));
    }
    // -slope, exactly: 1/R - 1 is the negation of 1 - 1/R
    const auto negativeSlope = _mm_sub_ps (_mm_div_ps (one, ratio), one);
    const auto aboveKnee = _mm_mul_ps (negativeSlope, over);

    __m128 changeDb;
    if (kneeWidth < 1.0e-6f)
    {
        changeDb = _mm_and_ps (_mm_cmpgt_ps (over, zero), aboveKnee); // else +0
    }
    else
    {
        const auto halfWidth = _mm_set1_ps (kneeWidth * 0.5f);
        const auto intoKnee = _mm_add_ps (over, halfWidth);
        const auto inKnee =
            _mm_div_ps (_mm_mul_ps (_mm_mul_ps (negativeSlope, intoKnee), intoKnee), _mm_set1_ps (2.0f * kneeWidth));
        changeDb = StereoLanes::select (_mm_cmplt_ps (over, halfWidth), inKnee, aboveKnee);
        changeDb = _mm_andnot_ps (_mm_cmple_ps (over, _mm_set1_ps (-kneeWidth * 0.5f)), changeDb); // below: +0
    }

    // deep reduction is softened a little: 1 % per dB, at most 15 %
    changeDb = SimdMath::max (changeDb, _mm_set1_ps (-48.0f));
    const auto softening = _mm_sub_ps (one, _mm_mul_ps (_mm_set1_ps (0.01f), StereoLanes::abs (changeDb)));
    return _mm_mul_ps (changeDb, StereoLanes::limit (_mm_set1_ps (0.85f), one, softening));
}

inline void GainComputer::processRun (const float* envelope, float* linear, float* decibels, int numSamples) noexcept
{
    // no sample waits on another: the logarithm, the curve and the power of four at once
    const auto tiny = _mm_set1_ps (1.0e-20f), floorDb = _mm_set1_ps (-100.0f), zero = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const auto v = _mm_add_ps (_mm_loadu_ps (envelope + i), tiny);
        const auto levelDb = StereoLanes::select (
            _mm_cmpgt_ps (v, zero),
            SimdMath::max (_mm_mul_ps (_mm_set1_ps (decibelsPerOctave), SimdMath::fastLog2 (v)), floorDb),
            floorDb);
        const auto changeDb = changeDbLanes (levelDb, thresholdDb, type, kneeHardness);
        const auto power = SimdMath::fastExp2 (_mm_mul_ps (changeDb, _mm_set1_ps (octavesPerDecibel)));
        _mm_storeu_ps (decibels + i, changeDb);
        _mm_storeu_ps (linear + i, _mm_and_ps (_mm_cmpgt_ps (changeDb, floorDb), power));
    }
    for (; i < numSamples; ++i)
    {
        const auto gain = compute (envelope[i], thresholdDb, type, kneeHardness);
        linear[i] = gain.linear;
        decibels[i] = gain.decibels;
    }

    if (numSamples > 0)
    {
        // what process remembers, as if it had taken these samples
        lastEnvelope = envelope[numSamples - 1];
        lastThresholdDb = thresholdDb;
        lastKneeHardness = kneeHardness;
        lastType = type;
        lastGain = { linear[numSamples - 1], decibels[numSamples - 1] };
    }
}
#else
inline void GainComputer::processRun (const float* envelope, float* linear, float* decibels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = process (envelope[i]);
        linear[i] = gain.linear;
        decibels[i] = gain.decibels;
    }
}
#endif
