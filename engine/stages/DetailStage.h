#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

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

    /** Once per sample while active, after the compressor gains: levels are the envelopes in dB, reductions
        the compressor's gain reduction in dB as positive numbers. */
    void process (float thresholdDb,
                  const std::array<float, 2>& levelDb,
                  const std::array<float, 2>& reductionDb,
                  bool isStereo,
                  bool isLinked) noexcept;

    float getGain (int channel) const noexcept { return gain[(size_t) channel]; }
    float getLiftDb (int channel) const noexcept { return liftDb[(size_t) channel]; }
    float getCurrentAmount() const noexcept { return amountSmooth.getCurrentValue(); }

    /** Link changes: unlinking hands the left state to the right; linking merges both. */
    void unlinkChannels() noexcept;
    void linkChannels() noexcept;

private:
    bool belowThreshold (int channel, float levelDb, float thresholdDb) noexcept;
    float depthDb (float levelDb, float thresholdDb) const noexcept;
    float smoothGain (int channel, float targetDb, bool isNotBelow) noexcept;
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
