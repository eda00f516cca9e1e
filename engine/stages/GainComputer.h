#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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

    Gain process (float envelope) const noexcept { return compute (envelope, thresholdDb, type, kneeHardness); }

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

private:
    static float kneeTarget (bool isSoftKnee) noexcept { return isSoftKnee ? 0.0f : 1.0f; }

    static constexpr double thresholdRampSeconds = 0.025, kneeRampSeconds = 0.008;
    juce::SmoothedValue<float> thresholdSmooth, kneeHardnessSmooth;
    int type = 0;
    float typeOffsetDb = 0.0f; // the second type sits 2 dB lower
    float thresholdDb = -18.0f, kneeHardness = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainComputer)
};
