#pragma once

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

    /** process for each envelope of a run while the threshold and knee hold still. */
    void processRun (const float* envelope, float* linear, float* decibels, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = process (envelope[i]);
            linear[i] = gain.linear;
            decibels[i] = gain.decibels;
        }
    }

    /** Linear gain for an envelope level; knee hardness 1 is a hard knee, 0 the full soft knee. */
    static float computeGain (float envelope, float thresholdDb, int compressorType, float kneeHardness) noexcept
    {
        return compute (envelope, thresholdDb, compressorType, kneeHardness).linear;
    }

    /** The same gain, with its value in dB as well (0 or below), so callers need no logarithm of their own. */
    static Gain compute (float envelope, float thresholdDb, int compressorType, float kneeHardness) noexcept;

    float getThresholdDb() const noexcept { return thresholdDb; } // this sample's effective threshold
    float getKneeHardness() const noexcept { return kneeHardness; }
    float getCurrentThresholdDb() const noexcept { return thresholdSmooth.getCurrentValue(); }
    float getCurrentKneeHardness() const noexcept { return kneeHardnessSmooth.getCurrentValue(); }
    int getType() const noexcept { return type; }
    bool isRamping() const noexcept { return thresholdSmooth.isSmoothing() || kneeHardnessSmooth.isSmoothing(); }

private:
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

inline GainComputer::Gain
GainComputer::compute (float envelope, float thresholdDb, int compressorType, float kneeHardness) noexcept
{
    // 20 log10 and 10^(x/20) through base 2: the same values to a rounding, at a fraction of the cost per sample
    constexpr float decibelsPerOctave = 6.0205999f, octavesPerDecibel = 1.0f / decibelsPerOctave;
    const auto v = envelope + 1.0e-20f;
    const auto levelDb = v > 0.0f ? std::max (decibelsPerOctave * std::log2 (v), -100.0f) : -100.0f;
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

    return { changeDb > -100.0f ? std::exp2 (changeDb * octavesPerDecibel) : 0.0f, changeDb };
}
