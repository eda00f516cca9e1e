#pragma once

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/SimdMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>

/** Detail: lifts material below the threshold so quiet detail comes up while loud passages are compressed.
    Yields a linear gain per channel for the sample loop; audio thread. */
class DetailStage
{
public:
    DetailStage() = default;

    void prepare (double newSampleRate) noexcept; // ramp length, state cleared
    void reset() noexcept;                        // gain 1, no lift, below the threshold
    void snap (float detail) noexcept { amountSmooth.setCurrentAndTargetValue (detail); }
    void setBlockTarget (float detail) noexcept { amountSmooth.setTargetValue (detail); }

    /** Once per block; the release time sets how slowly a lift may sink back. Returns whether the stage runs. */
    bool prepareBlock (float releaseTargetMs) noexcept;
    bool isActive() const noexcept { return active; }
    bool isSteady() const noexcept { return ! amountSmooth.isSmoothing(); }

    /** Once per sample while active, after the compressor gains: levels are the envelopes in dB, reductions
        the compressor's gain reduction in dB as positive numbers. */
    void process (float thresholdDb,
                  const std::array<float, 2>& levelDb,
                  const std::array<float, 2>& reductionDb,
                  bool isStereo,
                  bool isLinked) noexcept;

#if LUMO_STEREO_SSE
    /** A steady run of stereo samples (the amount holds still and the stage is active): each sample's Detail
        gains from the envelopes and the compressor's linear gains, as process gives them sample by sample. */
    void processRun (float thresholdDb,
                     const float* leftEnvelope,
                     const float* rightEnvelope,
                     const float* leftCompressorGain,
                     const float* rightCompressorGain,
                     int numSamples,
                     bool isLinked,
                     float* leftGain,
                     float* rightGain) noexcept;
#endif

    float getGain (int channel) const noexcept { return gain[(size_t) channel]; }
    float getLiftDb (int channel) const noexcept { return liftDb[(size_t) channel]; }
    float getCurrentAmount() const noexcept { return amountSmooth.getCurrentValue(); }

    /** Link changes: unlinking hands the left state to the right; linking merges both. */
    void unlinkChannels() noexcept;
    void linkChannels() noexcept;

private:
#if LUMO_STEREO_SSE
    void runChannel (int channel,
                     float thresholdDb,
                     const float* envelope,
                     const float* compressorGain,
                     int numSamples,
                     float* out) noexcept;
#endif
    void processLinked (float thresholdDb, float leftLevelDb, float rightLevelDb, float reduction) noexcept;
    void processChannel (int channel, float thresholdDb, float levelDb, float reduction) noexcept;
    bool belowThreshold (int channel, float levelDb, float thresholdDb) noexcept;
    float depthDb (float levelDb, float thresholdDb) const noexcept;
    float smoothGain (int channel, float targetDb, bool isNotBelow) noexcept;
    void setAmount (float a) noexcept
    {
        const auto t = juce::jlimit (0.0f, 1.0f, 0.1f * a);
        depth = (1.0f - 0.08f * t * t) * a;
        rangeDb = 9.0f + 3.0f * t;
    }
    void setGainFromLift (int channel) noexcept;

    static constexpr double rampSeconds = 0.025;
    static constexpr float hysteresisDb = 0.25f;

    double sampleRate = 44100.0;
    juce::SmoothedValue<float> amountSmooth;
    bool active = false;
    std::array<float, 2> gain { 1.0f, 1.0f }, liftDb { 0.0f, 0.0f };
    std::array<bool, 2> below { true, true };
    std::array<float, 2> gainForLift { 0.0f, 0.0f }; // the lift each cached gain belongs to
    float attackCoeff = 0.0f, releaseCoeff = 0.0f, recoveryCoeff = 0.0f;
    float riseStep = 0.0f, fallStepBelow = 0.0f, fallStepAbove = 0.0f;
    float depth = 0.0f, rangeDb = 9.0f; // this sample's full lift and the distance below threshold to reach it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailStage)
};

inline void DetailStage::process (float thresholdDb,
                                  const std::array<float, 2>& levelDb,
                                  const std::array<float, 2>& reductionDb,
                                  bool isStereo,
                                  bool isLinked) noexcept
{
    const auto a = std::max (amountSmooth.getNextValue(), 0.0f);
    const auto numChannels = isStereo ? 2 : 1;

    if (a <= 0.01f) // fading out: let each lift sink with the recovery coefficient
    {
        for (int c = 0; c < 2; ++c)
        {
            smoothGain (c, 0.0f, true);
            setGainFromLift (c);
        }
        if (! isStereo)
            gain[1] = gain[0];
        return;
    }

    setAmount (a);
    const auto reduction = [&reductionDb] (int c) { return juce::jlimit (0.0f, 24.0f, reductionDb[(size_t) c]); };

    if (isStereo && isLinked)
    {
        processLinked (thresholdDb, levelDb[0], levelDb[1], std::max (reduction (0), reduction (1)));
        return;
    }

    for (int c = 0; c < numChannels; ++c)
        processChannel (c, thresholdDb, levelDb[(size_t) c], reduction (c));
    if (! isStereo)
    {
        gain[1] = gain[0];
        liftDb[1] = liftDb[0];
        below[1] = below[0];
    }
}

inline void
DetailStage::processLinked (float thresholdDb, float leftLevelDb, float rightLevelDb, float reduction) noexcept
{
    const auto level = std::max (leftLevelDb, rightLevelDb);
    const auto isBelow = belowThreshold (0, level, thresholdDb);
    const auto lift = isBelow ? depthDb (level, thresholdDb) : 0.0f;
    smoothGain (0, std::max (0.0f, lift - 0.85f * reduction), ! isBelow);
    setGainFromLift (0);
    gain[1] = gain[0];
    liftDb[1] = liftDb[0];
    below[1] = below[0];
}

inline void DetailStage::processChannel (int channel, float thresholdDb, float levelDb, float reduction) noexcept
{
    const auto isBelow = belowThreshold (channel, levelDb, thresholdDb);
    const auto lift = isBelow ? depthDb (levelDb, thresholdDb) : 0.0f;
    smoothGain (channel, std::max (0.0f, lift - 0.85f * reduction), ! isBelow);
    setGainFromLift (channel);
}

inline bool DetailStage::belowThreshold (int channel, float levelDb, float thresholdDb) noexcept
{
    auto& isBelow = below[(size_t) channel];
    if (levelDb <= thresholdDb - hysteresisDb)
        isBelow = true;
    else if (levelDb >= thresholdDb + hysteresisDb)
        isBelow = false;
    return isBelow;
}

inline float DetailStage::depthDb (float levelDb, float thresholdDb) const noexcept
{
    const auto distance = thresholdDb - levelDb;
    if (distance <= 0.0f)
        return 0.0f;
    const auto u = juce::jlimit (0.0f, 1.0f, distance / rangeDb);
    return u * u * (3.0f - 2.0f * u) * depth; // full lift range dB below the threshold
}

inline float DetailStage::smoothGain (int channel, float targetDb, bool isNotBelow) noexcept
{
    auto& lift = liftDb[(size_t) channel];
    const auto j = lift;
    const auto k = isNotBelow ? recoveryCoeff : (targetDb > j ? attackCoeff : releaseCoeff);
    const auto y = targetDb + (j - targetDb) * k;
    const auto lowest = j - (isNotBelow ? fallStepAbove : fallStepBelow);
    const auto next = y < lowest ? lowest : std::min (j + riseStep, y);
    lift = std::max (next, 0.0f);
    return lift;
}

inline void DetailStage::setGainFromLift (int channel) noexcept
{
    const auto c = (size_t) channel;
    if (liftDb[c] == gainForLift[c]) // a lift at rest keeps its gain: no power per sample
        return;
    gain[c] = Decibels::fastToGain (liftDb[c]);
    gainForLift[c] = liftDb[c];
}
