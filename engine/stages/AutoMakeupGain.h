#pragma once

#include "engine/MeterReadings.h"
#include "engine/stages/dsp/StereoLanes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <limits>

/** What the automatic make-up gain needs to know about one block: the settings as the engine sees them after
    its smoothing, and the compressor's gain reduction summed over the block's samples. */
struct AutoGainBlock
{
    int type = 0;
    float kneeHardness = 1.0f; // 1 hard knee, 0 full soft knee
    float detectorPeak = 1.0f; // 1 peak, 0 RMS
    float releaseMs = 100.0f;
    float thresholdDb = -18.0f; // including the drift offset and the type's own threshold shift
    float depthDb = 0.0f, clarityDb = 0.0f, tiltDb = 0.0f, detail = 0.0f;
    float inputGainDb = 0.0f; // raw parameter
    float scHpf = 20.0f;      // raw parameter
    bool isDetectorPeak = true, isKneeHard = false, isAutoRelease = false, isDualMono = false, isAutoGainOn = false;
    double reductionSumLeft = 0.0, reductionSumRight = 0.0, reductionSumMax = 0.0; // sums of dB, positive
};

/** Automatic make-up gain: once per block, over the whole wet block, raises the level by what the compressor is
    expected to take away and compensates the input gain. Audio thread. */
class AutoMakeupGain
{
public:
    AutoMakeupGain() = default;

    void prepare (double newSampleRate, bool isAutoGainOn) noexcept; // coefficients and reset
    void reset (bool isAutoGainOn) noexcept;                         // gains 1, no compensation, no fingerprint

    /** Applies the gain in place to channels 0..numChannels-1 (at most 2). isStereo: the block has a right channel. */
    void processBlock (
        float* const* channels, int numChannels, bool isStereo, int numSamples, const AutoGainBlock& block) noexcept;

    /** Hands the state to the readings behind the diagnostic text. */
    void publish (AutoGainReadings& readings) const noexcept;

    float getGain (int channel) const noexcept { return (float) autoGain[(size_t) channel]; }
    float getTarget (int channel) const noexcept { return autoGainTarget[(size_t) channel]; }
    float getInputCompDb (int channel) const noexcept { return (float) inputComp[(size_t) channel]; }
    int getFastHold() const noexcept { return fastHold; }

    static double fingerprint (const AutoGainBlock& block) noexcept;
    static float correctionFactor (const AutoGainBlock& block) noexcept;
    /** Make-up for a level in dB at the block's threshold, scaled by the correction factor; 0..24 dB. */
    static float makeupDb (float levelDb, float thresholdDb, float correction) noexcept;
    /** Positive input gain taken back: at least 35 %, all of it while the reduction stays below the make-up. */
    static float inputCompensationDb (float averageReductionDb, float inputGainDb, float makeup) noexcept;

private:
    /** One unit's gain and compensation glides over a run, each sample's factor into factors. */
    void
    glide (size_t unit, bool isOn, float bonus, double falling, double rising, float* factors, int numSamples) noexcept;
    static void applyFactors (float* samples, const float* factors, int numSamples) noexcept;

    static constexpr float minGain = 0.70794578f; // 10^-0.15, -3 dB
    static constexpr float maxGain = 7.9432823f;  // 10^0.9, +18 dB

    double sampleRate = 44100.0;
    // The glides run in double: their steps are so small that in float a gain gliding back to 1 stalls about
    // 0.008 dB short of it, and the stage would never come to rest.
    std::array<double, 2> autoGain { 1.0, 1.0 }, inputComp { 0.0, 0.0 };
    std::array<float, 2> autoGainTarget { 1.0f, 1.0f }, inputCompTarget { 0.0f, 0.0f };
    double gainFalling = 0.0, gainRising = 0.0, fastGainFalling = 0.0, fastGainRising = 0.0;
    double compFalling = 0.0, compRising = 0.0;
    int fastHold = 0;
    double lastFingerprint = std::numeric_limits<double>::quiet_NaN();
    bool wasOn = false;
    std::array<float, 2> compFactor { 1.0f, 1.0f }, compFactorFor { 0.0f, 0.0f }; // cached 10^(comp/20)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoMakeupGain)
};
