#pragma once

#include "engine/AnalogDrift.h"
#include "engine/EngineParameters.h"
#include "engine/stages/AutoRelease.h"
#include "engine/stages/GainComputer.h"
#include "engine/stages/LevelDetector.h"
#include "engine/stages/ReleaseStages.h"
#include "engine/stages/SideChainFilter.h"
#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/NearThresholdTable.h"
#include "engine/stages/dsp/OnePole.h"
#include "engine/stages/dsp/RunLength.h"

#include <algorithm>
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
    float thresholdDb = 0.0f; // this sample's effective threshold
    bool isLinkedStereo = false;
};

/** The block's compressor gain statistics: the meters read the lowest gain, the automatic gain the sums. */
struct GainStatistics
{
    std::array<float, 2> lowestGainDb {};   // 0 or below
    std::array<float, 2> reductionSumDb {}; // sum of the reduction per channel, dB
    float largerReductionSumDb = 0.0f;      // sum of the larger of the two (left only in mono)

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
    void snap (const BlockParameters& p) noexcept;           // ramps jump to the parameters, envelopes stay
    void setBlockTarget (const BlockParameters& p) noexcept; // targets and a requested link change
    void designForType (int compressorType) noexcept;        // redesign with cleared state on a type change

    /** Once per block before the sample loop: side-chain cut-off, time constants, automatic-release timings
        from the previous block and the attack coefficient; clears the block statistics. */
    void prepareBlock (int numSamples, bool isAutoReleaseOn) noexcept;

    /** Once per sample, before the input chain: the shared ramps (threshold, release, knee, detector blend,
        side-chain on) move once, and a pending link change is applied when its ramp has run. */
    LinkChange advance (bool isStereo, const DriftSnapshot& drift) noexcept;

    /** The detector's work on the audio that leaves the drive stage; the audio itself is not changed. */
    DetectorOutput process (const std::array<float, 2>& x, bool isStereo, const DriftSnapshot& drift) noexcept;

    /** No shared ramp moves and no link change waits: through the whole block every per-sample value but the
        release smoothing holds still, and the block may run stage by stage over runs of samples. */
    bool isSteady() const noexcept;

    /** Before the passes over a steady run: the shared ramps' values, which hold for the whole run. */
    void advanceSteady (const DriftSnapshot& drift) noexcept;

#if LUMO_STEREO_SSE
    /** Side-chain filter and level detection for a steady run of stereo samples, state in locals. */
    struct LevelRun
    {
        SideChainFilter::Run sideChain;
        LevelDetector::Run detector;
        StereoBiquad::Run bothFilters; // the side-chain filter and the emphasis side by side, while the first is off
        __m128 drift;
        bool isSideChainOff;

        forcedinline LevelDetector::StereoLevels process (__m128 x) noexcept // state stays in the loop's registers
        {
            if (isSideChainOff)
            {
                // Off, the side-chain filter adds (filtered - x) x 0 to x, which leaves x as it is: both filters
                // hear x, so they run side by side, the emphasis in lanes 2 and 3.
                const auto both = bothFilters.process (_mm_movelh_ps (x, x));
                return detector.levelsOf (_mm_mul_ps (_mm_movehl_ps (both, both), drift));
            }
            return detector.process (sideChain.process (x), drift);
        }
    };

    LevelRun beginLevels (const DriftSnapshot& drift) const noexcept
    {
        LevelRun run { sideChain.begin(),
                       levelDetector.begin (type == 3 && autoReleaseOn, autoReleaseOn),
                       {},
                       StereoLanes::load (drift.values[DriftSnapshot::detectorLeft],
                                          drift.values[DriftSnapshot::detectorRight]),
                       false };
        run.isSideChainOff = _mm_cvtss_f32 (run.sideChain.amount) == 0.0f;
        if (run.isSideChainOff)
            run.bothFilters = StereoBiquad::Run::pair (run.sideChain.filter, run.detector.emphasis);
        return run;
    }

    void endLevels (LevelRun& run) noexcept
    {
        if (run.isSideChainOff)
            run.bothFilters.unpair (run.sideChain.filter, run.detector.emphasis);
        sideChain.end (run.sideChain);
        levelDetector.end (run.detector);
    }

    /** Linked channels under the automatic release: the level detection's loop takes the programme averages. */
    bool takesProgramme() const noexcept { return autoReleaseOn && ! dualMonoActive; }
    AutoRelease::ProgrammeRun beginProgramme() noexcept { return autoRelease.beginProgramme(); }
    void endProgramme (const AutoRelease::ProgrammeRun& run) noexcept
    {
        autoRelease.endProgramme (run);
        isProgrammeTaken = true; // the next followEnvelopes hands this on
    }
#endif

    /** The envelope of linked channels under the fixed release, for a steady run whose release smoothing has
        come to rest (see canFollowLinkedRelease), its state in locals: the level detection's loop takes each
        sample's envelope as it goes, the same as followEnvelopes would give. */
    struct LinkedReleaseRun
    {
        DetectorChain* chain;
        float envelope, attack, awayFromThreshold, effectiveMs, thresholdDb;

        float process (float leftLevel, float rightLevel) noexcept
        {
            auto e = envelope;
            const auto level = std::max (leftLevel, rightLevel);
            if (level > e)
                e = level + (e - level) * (1.0f - (1.0f - attack) * (0.1f + 1.8f * (level - e)));
            else
                e = level
                    + (e - level)
                          * (chain->nearThresholdBand.contains (e, thresholdDb)
                                 ? chain->leftReleaseCoefficientFor (e, effectiveMs)
                                 : awayFromThreshold);
            envelope = std::max (e, minimumEnvelope);
            return envelope;
        }
    };

    bool canFollowLinkedRelease() const noexcept
    {
        const auto release = releaseSmooth.getTargetValue();
        return ! dualMonoActive && ! autoReleaseOn
               && release + (releaseSmoothedMs - release) * releaseSmoothingCoeff == releaseSmoothedMs;
    }

    LinkedReleaseRun beginLinkedRelease (const DriftSnapshot& drift) noexcept
    {
        // the release time is every sample's the same, and away from the threshold so is the coefficient
        const auto effectiveMs = releaseSmoothedMs * drift.values[DriftSnapshot::releaseTime];
        const auto awayFromThreshold = leftRelease.get (sampleRate, juce::jlimit (10.0f, 1500.0f, effectiveMs * 1.0f));
        return { this, envelope[0], attackCoeff, awayFromThreshold, effectiveMs, gainComputer.getThresholdDb() };
    }

    void endLinkedRelease (const LinkedReleaseRun& run) noexcept
    {
        envelope = { { run.envelope, run.envelope } };
        effectiveReleaseMs = run.effectiveMs;
    }

    /** A steady run's detected levels, each sample's left and right side by side; the rectified signal and the
        RMS only when the automatic release reads them. */
    struct RunLevels
    {
        const float* level = nullptr;
        const float* rectified = nullptr;
        const float* rms = nullptr;
    };

    /** The envelopes of a steady run of stereo samples from their levels: the release smoothing, the fixed or
        automatic release and the envelope floor, as process does them sample by sample. */
    void followEnvelopes (const RunLevels& levels,
                          int numSamples,
                          const DriftSnapshot& drift,
                          float* leftEnvelope,
                          float* rightEnvelope) noexcept;

    /** The compressor's gains of a steady run of stereo samples from their envelopes (decibels is scratch for
        the statistics), and the block statistics. */
    void computeGains (const RunLevels& levels,
                       const float* leftEnvelope,
                       const float* rightEnvelope,
                       int numSamples,
                       float* leftGain,
                       float* rightGain,
                       float* decibels) noexcept;

    /** Whether the block statistics must sum the reduction: only the automatic gain's input compensation reads
        the sums, so a block that cannot use them leaves them at 0. Set before prepareBlock. */
    void setReductionSumsNeeded (bool needed) noexcept { reductionSumsNeeded = needed; }

    float getThresholdDb() const noexcept { return gainComputer.getThresholdDb(); } // this sample's, or the run's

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
    float leftReleaseCoefficientFor (float leftEnvelope, float releaseMs) noexcept;
    float nearThresholdCoefficientFor (float leftEnvelope, float releaseMs, float thresholdDb, int& piece) noexcept;
    float untabulatedCoefficientFor (float leftEnvelope, float releaseMs, float thresholdDb) noexcept;
    void collectStatistics (const std::array<LevelDetector::ChannelLevel, 2>& levels,
                            const std::array<float, 2>& gainsDb,
                            bool isStereo) noexcept;

    static constexpr double releaseRampSeconds = 0.025, linkRampSeconds = 0.01;
    static constexpr float minimumEnvelope = 1.0e-9f;  // -180 dB: silence still has a defined level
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
    OnePole::NearThresholdCoefficientCache nearThreshold;
    NearThresholdTable nearTable; // the same coefficients for a release time and threshold that hold
    static constexpr int queriesBeforeTable = 2048;
    float heldReleaseMs = 0.0f, heldThresholdDb = 0.0f;
    int heldQueries = 0; // near-threshold releases in a row with the same release time and threshold
    ThresholdBand nearThresholdBand;
    GainStatistics statistics;
    bool reductionSumsNeeded = true;
    bool isProgrammeTaken = false; // by the level detection, for this run's followEnvelopes
    alignas (16) std::array<float, maxRunLength> runReleaseMs {}; // each sample's effective release in a run

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorChain)
};

inline LinkChange DetectorChain::advance (bool isStereo, const DriftSnapshot& drift) noexcept
{
    gainComputer.advance (drift.values[DriftSnapshot::thresholdOffsetDb]);

    const auto release = releaseSmooth.getNextValue();
    releaseSmoothedMs = release + (releaseSmoothedMs - release) * releaseSmoothingCoeff;
    effectiveReleaseMs = releaseSmoothedMs * drift.values[DriftSnapshot::releaseTime];

    sideChain.advance();
    const auto blendMoving = levelDetector.isPeakBlendMoving();
    levelDetector.advance();
    if (blendMoving && ! autoReleaseOn)
        attackCoeff = attackCoefficientFor (levelDetector.getPeakBlend());

    const auto fade = dualMonoFade.getNextValue();
    if (dualMonoPending && (dualMonoRequested ? fade >= 0.999f : fade <= 0.001f))
        return applyLinkChange (isStereo);
    return LinkChange::none;
}

inline bool DetectorChain::isSteady() const noexcept
{
    return ! (releaseSmooth.isSmoothing() || dualMonoFade.isSmoothing() || dualMonoPending || sideChain.isRamping()
              || levelDetector.isPeakBlendMoving() || gainComputer.isRamping());
}

inline void DetectorChain::advanceSteady (const DriftSnapshot& drift) noexcept
{
    gainComputer.advance (drift.values[DriftSnapshot::thresholdOffsetDb]);
    sideChain.advance();
    levelDetector.advance();
}

inline DetectorOutput
DetectorChain::process (const std::array<float, 2>& x, bool isStereo, const DriftSnapshot& drift) noexcept
{
    const auto numChannels = isStereo ? 2 : 1;
    const auto useShortAverage = type == 3 && autoReleaseOn;
    std::array<LevelDetector::ChannelLevel, 2> levels;
#if LUMO_STEREO_SSE
    if (isStereo)
    {
        auto d = StereoLanes::load (x[0], x[1]);
        if (type == 1) // this type listens to its own output: feedback from the envelope before this sample
            d = _mm_mul_ps (d,
                            StereoLanes::load (gainComputer.process (envelope[0]).linear,
                                               gainComputer.process (envelope[1]).linear));
        const auto drifts =
            StereoLanes::load (drift.values[DriftSnapshot::detectorLeft], drift.values[DriftSnapshot::detectorRight]);
        levels = levelDetector.processStereo (sideChain.processStereo (d), drifts, useShortAverage, autoReleaseOn);
    }
    else
#endif
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto d = x[(size_t) c];
            if (type == 1) // this type listens to its own output: feedback from the envelope before this sample
                d *= gainComputer.process (envelope[(size_t) c]).linear;
            d = sideChain.processSample (c, d);
            levels[(size_t) c] = levelDetector.processChannel (
                c, d, drift.values[DriftSnapshot::detectorLeft + (size_t) c], useShortAverage, autoReleaseOn);
        }
    }
    if (! isStereo)
        levels[1] = levels[0];

    if (autoReleaseOn)
        autoRelease.processSample (levels, isStereo, ! dualMonoActive, effectiveReleaseMs, envelope, releaseStages);
    else
        fixedRelease (levels, isStereo);

    for (auto& e : envelope)
        e = std::max (e, minimumEnvelope);

    DetectorOutput out;
    const auto left = gainComputer.process (envelope[0]);
    const auto right = isStereo && envelope[1] != envelope[0] ? gainComputer.process (envelope[1]) : left;
    out.gain = { { left.linear, right.linear } };
    out.gainDb = { { left.decibels, right.decibels } };
    out.envelope = envelope;
    out.thresholdDb = gainComputer.getThresholdDb();
    out.isLinkedStereo = isStereo && ! dualMonoActive;

    collectStatistics (levels, out.gainDb, isStereo);
    return out;
}

inline void DetectorChain::fixedRelease (const std::array<LevelDetector::ChannelLevel, 2>& levels,
                                         bool isStereo) noexcept
{
    const auto attackStep = [this] (float& e, float level) {
        e = level + (e - level) * (1.0f - (1.0f - attackCoeff) * (0.1f + 1.8f * (level - e)));
    };
    // only a release step needs it, and most samples of loud programme attack
    const auto leftReleaseCoefficient = [this] { return leftReleaseCoefficientFor (envelope[0], effectiveReleaseMs); };

    if (isStereo && ! dualMonoActive)
    {
        const auto level = std::max (levels[0].level, levels[1].level);
        if (level > envelope[0])
            attackStep (envelope[0], level);
        else
            envelope[0] = level + (envelope[0] - level) * leftReleaseCoefficient();
        envelope[1] = envelope[0];
        return;
    }

    const auto numChannels = isStereo ? 2 : 1;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& e = envelope[(size_t) c];
        const auto level = levels[(size_t) c].level;
        if (level > e)
        {
            attackStep (e, level);
            releaseStages.stop (c);
            continue;
        }
        // the stages keep count under the fixed release too, so switching to automatic continues them
        if (releaseStages.getStage (c) == 0)
            releaseStages.start (c, effectiveReleaseMs, 0.3f, 0.2f);
        const auto coeff = c == 0 ? leftReleaseCoefficient()
                                  : rightRelease.get (sampleRate, juce::jlimit (10.0f, 1500.0f, effectiveReleaseMs));
        e = level + (e - level) * coeff;
        releaseStages.advance (c);
    }
    if (! isStereo)
        envelope[1] = envelope[0];
}

forcedinline float DetectorChain::leftReleaseCoefficientFor (float leftEnvelope, float releaseMs) noexcept
{
    // the envelope's recursion waits on this every sample of a release: the common ways stay inline
    const auto thresholdDb = gainComputer.getThresholdDb();
    if (! nearThresholdBand.contains (leftEnvelope, thresholdDb))
        return leftRelease.get (sampleRate, juce::jlimit (10.0f, 1500.0f, releaseMs));
    if (! nearTable.isFor (releaseMs, thresholdDb))
        return untabulatedCoefficientFor (leftEnvelope, releaseMs, thresholdDb);
    const auto coefficient = nearTable.lookup (leftEnvelope);
    if (coefficient == coefficient) // NaN on the few segments that hold a kink
        return coefficient;
    auto piece = 0;
    return nearThresholdCoefficientFor (leftEnvelope, releaseMs, thresholdDb, piece);
}

inline float
DetectorChain::nearThresholdCoefficientFor (float leftEnvelope, float releaseMs, float thresholdDb, int& piece) noexcept
{
    // near the threshold the release is up to 15 % shorter, so the gain lets go of the knee a little sooner
    const auto overDb = Decibels::quickGainToDb (leftEnvelope) - thresholdDb;
    const auto distanceDb = std::abs (overDb);
    if (distanceDb < 6.0f)
    {
        piece = overDb < 0.0f ? -1 : 1;
        return nearThreshold.get (sampleRate, releaseMs, distanceDb);
    }
    piece = 0;
    return leftRelease.get (sampleRate, juce::jlimit (10.0f, 1500.0f, releaseMs));
}

inline void DetectorChain::collectStatistics (const std::array<LevelDetector::ChannelLevel, 2>& levels,
                                              const std::array<float, 2>& gainsDb,
                                              bool isStereo) noexcept
{
    auto larger = 0.0f;
    for (size_t c = 0; c < 2; ++c)
    {
        statistics.lowestGainDb[c] = std::min (statistics.lowestGainDb[c], gainsDb[c]);
        const auto reduction = std::max (-gainsDb[c], 0.0f);
        statistics.reductionSumDb[c] += reduction;
        if (c == 0 || isStereo)
            larger = std::max (larger, reduction);
    }
    statistics.largerReductionSumDb += larger;

    if (autoReleaseOn)
        autoRelease.stats.add ({ { levels[0].level, levels[1].level } }, gainsDb, isStereo);
}
