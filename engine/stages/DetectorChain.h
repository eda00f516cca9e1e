#pragma once

#include "engine/AnalogDrift.h"
#include "engine/EngineParameters.h"
#include "engine/stages/AutoRelease.h"
#include "engine/stages/GainComputer.h"
#include "engine/stages/LevelDetector.h"
#include "engine/stages/ReleaseStages.h"
#include "engine/stages/SideChainFilter.h"
#include "engine/stages/dsp/OnePole.h"

#include <array>
#include <cmath>

/** Linking or unlinking the channels takes effect inside a sample; the Detail stage follows it. */
enum class LinkChange
{
    none,
    toLinked,
    toUnlinked
};

/** What the detector hands on for one sample: the compressor gains and what the Detail stage reads. */
struct DetectorOutput
{
    std::array<float, 2> gain { { 1.0f, 1.0f } };
    std::array<float, 2> gainDb { { 0.0f, 0.0f } };
    std::array<float, 2> envelope { { 0.0f, 0.0f } };
    float thresholdDb = 0.0f;   // this sample's effective threshold
    bool isLinkedStereo = false;
};

/** The block's compressor gain statistics: the meters read the lowest gain, the automatic gain the sums. */
struct GainStatistics
{
    std::array<float, 2> lowestGainDb {};    // 0 or below
    std::array<float, 2> reductionSumDb {};  // sum of the reduction per channel, dB
    float largerReductionSumDb = 0.0f;        // sum of the larger of the two (left only in mono)

    void clear() noexcept { *this = {}; }
};

/** The envelope levels within 6 dB of a threshold, as plain gains, so most samples need no logarithm to
    know they lie outside. The band is a little wider than 6 dB: whatever it lets through is measured exactly. */
struct ThresholdBand
{
    bool contains (float envelope, float thresholdDb) noexcept
    {
        if (thresholdDb != lastThresholdDb)
        {
            lastThresholdDb = thresholdDb;
            low = std::exp2 ((thresholdDb - 6.1f) / 6.0206f);
            high = std::exp2 ((thresholdDb + 6.1f) / 6.0206f);
        }
        return envelope > low && envelope < high;
    }

    float lastThresholdDb = 1.0e9f, low = 0.0f, high = 0.0f;
};

/** Detector, envelope and gain computer: side-chain filter, level detection, fixed or automatic release,
    linking of the channels and the compressor's gain per channel. Audio thread, except prepare. */
class DetectorChain
{
public:
    DetectorChain() = default;

    void prepare (double sampleRate, const BlockParameters& p) noexcept;
    void snap (const BlockParameters& p) noexcept;            // ramps jump to the parameters, envelopes stay
    void setBlockTarget (const BlockParameters& p) noexcept;  // targets and a requested link change
    void designForType (int compressorType) noexcept;         // redesign with cleared state on a type change

    /** Once per block before the sample loop: side-chain cut-off, time constants, automatic-release timings
        from the previous block and the attack coefficient; clears the block statistics. */
    void prepareBlock (int numSamples, bool isAutoReleaseOn) noexcept;

    /** Once per sample, before the input chain: the shared ramps (threshold, release, knee, detector blend,
        side-chain on) move once, and a pending link change is applied when its ramp has run. */
    LinkChange advance (bool isStereo, const DriftSnapshot& drift) noexcept;

    /** The detector's work on the audio that leaves the drive stage; the audio itself is not changed. */
    DetectorOutput process (const std::array<float, 2>& x, bool isStereo, const DriftSnapshot& drift) noexcept;

    void clearAutoReleaseStatistics() noexcept { autoRelease.stats.clear(); }

    const GainStatistics& getStatistics() const noexcept { return statistics; }
    const std::array<float, 2>& getEnvelope() const noexcept { return envelope; }
    bool isLinked() const noexcept { return ! dualMonoActive; }
    float getCurrentThresholdDb() const noexcept { return gainComputer.getCurrentThresholdDb(); }
    float getCurrentKneeHardness() const noexcept { return gainComputer.getCurrentKneeHardness(); }
    float getCurrentPeakBlend() const noexcept { return levelDetector.getCurrentPeakBlend(); }
    float getCurrentReleaseMs() const noexcept { return releaseSmooth.getCurrentValue(); }
    float getReleaseTargetMs() const noexcept { return releaseSmooth.getTargetValue(); }
    const ReleaseStages& getReleaseStages() const noexcept { return releaseStages; }
    const AutoRelease& getAutoRelease() const noexcept { return autoRelease; }

private:
    float attackCoefficientFor (float peakBlend) const noexcept;
    LinkChange applyLinkChange (bool isStereo) noexcept;
    void fixedRelease (const std::array<LevelDetector::ChannelLevel, 2>& levels, bool isStereo) noexcept;
    void collectStatistics (const std::array<LevelDetector::ChannelLevel, 2>& levels,
                            const std::array<float, 2>& gainsDb,
                            bool isStereo) noexcept;

    static constexpr double releaseRampSeconds = 0.025, linkRampSeconds = 0.01;
    static constexpr float releaseSmoothingMs = 40.0f; // an extra lag so release changes never jump

    double sampleRate = 44100.0;
    SideChainFilter sideChain;
    LevelDetector levelDetector;
    GainComputer gainComputer;
    ReleaseStages releaseStages;
    AutoRelease autoRelease;

    juce::SmoothedValue<float> releaseSmooth, dualMonoFade;
    float releaseSmoothedMs = 500.0f, releaseSmoothingCoeff = 0.0f, effectiveReleaseMs = 100.0f;
    std::array<float, 2> envelope {};
    bool dualMonoActive = false, dualMonoPending = false, dualMonoRequested = false;
    bool autoReleaseOn = false;
    int type = 0;
    float attackCoeff = 0.0f;
    OnePole::SixtyDbCoefficientCache leftRelease, rightRelease;
    ThresholdBand nearThresholdBand;
    GainStatistics statistics;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorChain)
};
