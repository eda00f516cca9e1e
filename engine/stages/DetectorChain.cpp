/*
 * Runs the compressor's detector path, from side-chain filter and level detection through the
 * envelope to per-channel gain. prepare, snap and setBlockTarget load a block's parameters into
 * the side-chain filter, level detector, gain computer and release smoothing, and prepareBlock
 * then readies the block's time constants and clears its statistics. For steady runs,
 * followEnvelopes turns detected levels into envelopes under the fixed or automatic release, and
 * computeGains turns those envelopes into gains while gathering the block statistics. A requested
 * change of channel linking is held pending and applied by applyLinkChange once its fade has run.
 * Near-threshold release coefficients are tabulated once the same release time and threshold have
 * been queried often enough in a row.
 */
#include "engine/stages/DetectorChain.h"

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/OnePole.h"
#include "engine/stages/dsp/SimdMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// attack base per compressor type in ms; the peak detector halves it, the last type keeps 30 ms regardless
constexpr float attackBaseMs[] = { 3.0f, 18.0f, 6.0f, 30.0f };

/** std::min over a run, starting from lowest: the same value whatever order the samples are taken in. */
float lowestOf (const float* values, int numSamples, float lowest) noexcept
{
    // i is shared between the four-wide loop and the scalar tail, so for 10 samples the lanes take
    // 0 to 7 and the tail takes 8 and 9.
    int i = 0;
#if LUMO_STEREO_SSE
    // Every lane starts at lowest, so a run shorter than four samples leaves the lanes at lowest
    // and the tail does all the work.
    auto lanes = _mm_set1_ps (lowest);
    for (; i + 4 <= numSamples; i += 4)
        lanes = SimdMath::min (lanes, _mm_loadu_ps (values + i));
    // The four lane minima are folded into one value; since min ignores order, this matches a
    // plain sample-by-sample loop.
    alignas (16) float lane[4];
    _mm_store_ps (lane, lanes);
    for (const auto v : lane)
        lowest = std::min (lowest, v);
#endif
    for (; i < numSamples; ++i)
        lowest = std::min (lowest, values[i]);
    return lowest;
}
} // namespace

// Sets every smoother straight to the parameters with no ramp, and clears the envelopes, release
// caches and statistics.
void DetectorChain::prepare (double newSampleRate, const BlockParameters& p) noexcept
{
    sampleRate = newSampleRate;
    type = p.compressorType;
    autoReleaseOn = p.isAutoReleaseOn;

    releaseSmooth.reset (sampleRate, releaseRampSeconds);
    releaseSmooth.setCurrentAndTargetValue (p.releaseMs);
    // A kneeHard value above 0.5 counts as a hard knee, here and in every other call below.
    gainComputer.prepare (sampleRate, p.threshold, p.kneeHard > 0.5f);
    gainComputer.setBlockTarget (p.threshold, p.kneeHard > 0.5f, type);
    sideChain.prepare (sampleRate, p.scHpf);
    levelDetector.prepare (sampleRate, type, p.detectorPeak > 0.5f);
    releaseStages.prepare (sampleRate);
    autoRelease.prepare (sampleRate);
    // The envelopes start at zero; the minimumEnvelope floor lifts them on the first processed
    // sample.
    envelope = {};

    dualMonoFade.reset (sampleRate, linkRampSeconds);
    // The link starts in the requested state with nothing pending, and the fade rests at its end
    // point so advance finds nothing to apply.
    dualMonoActive = dualMonoRequested = p.isDualMono;
    dualMonoPending = false;
    dualMonoFade.setCurrentAndTargetValue (dualMonoActive ? 1.0f : 0.0f);

    // This is the coefficient of the 40 ms lag that releaseSmoothedMs follows each sample:
    // smoothed = target + (smoothed - target) x coeff.
    releaseSmoothingCoeff = OnePole::exactCoefficient (sampleRate, releaseSmoothingMs / 1000.0);
    releaseSmoothedMs = p.releaseMs;
    effectiveReleaseMs = p.releaseMs;
    // The attack time depends on the detector's peak blend, so it is computed only after the
    // detector is prepared.
    attackCoeff = attackCoefficientFor (levelDetector.getCurrentPeakBlend());
    leftRelease = {};
    rightRelease = {};
    nearThreshold = {};
    nearTable.clear(); // its coefficients hang on the sample rate
    // Resetting the count means a new table is built only after a fresh run of identical queries.
    heldQueries = 0;
    statistics.clear();
}

// The parameters jump, but the envelopes stay; designForType redesigns the emphasis filter for the
// type.
void DetectorChain::snap (const BlockParameters& p) noexcept
{
    type = p.compressorType;
    gainComputer.snap (p.threshold, p.kneeHard > 0.5f);
    gainComputer.setBlockTarget (p.threshold, p.kneeHard > 0.5f, type);
    releaseSmooth.setCurrentAndTargetValue (p.releaseMs);
    levelDetector.snap (p.detectorPeak > 0.5f);
    designForType (type);
    sideChain.snap (p.scHpf);

    // Any pending link change is dropped, and the link jumps straight to the requested state.
    dualMonoPending = false;
    dualMonoActive = dualMonoRequested = p.isDualMono;
    dualMonoFade.setCurrentAndTargetValue (dualMonoActive ? 1.0f : 0.0f);

    autoRelease.stats.clear();
    autoReleaseOn = p.isAutoReleaseOn;
}

// Only targets are set here; the ramps move one step per sample in advance.
void DetectorChain::setBlockTarget (const BlockParameters& p) noexcept
{
    type = p.compressorType;
    gainComputer.setBlockTarget (p.threshold, p.kneeHard > 0.5f, type);
    releaseSmooth.setTargetValue (p.releaseMs);
    levelDetector.setBlockTarget (p.detectorPeak > 0.5f);
    sideChain.setBlockTarget (p.scHpf);

    // a link change waits for its 10 ms ramp, so it never lands in the middle of a transient's attack
    dualMonoFade.setTargetValue (p.isDualMono ? 1.0f : 0.0f);
    if (p.isDualMono != dualMonoActive)
    {
        dualMonoPending = true;
        dualMonoRequested = p.isDualMono;
    }
}

void DetectorChain::designForType (int compressorType) noexcept { levelDetector.designEmphasis (compressorType); }

// Called once per block, after setBlockTarget and before any per-sample or run processing.
void DetectorChain::prepareBlock (int numSamples, bool isAutoReleaseOn) noexcept
{
    autoReleaseOn = isAutoReleaseOn;
    sideChain.prepareBlock (numSamples);
    levelDetector.prepareBlock (releaseSmooth.getTargetValue(), releaseSmooth.getCurrentValue());
    // With the automatic release off, its statistics are cleared so nothing from an earlier block
    // is carried over.
    if (autoReleaseOn)
        autoRelease.prepareBlock (type);
    else
        autoRelease.stats.clear();
    // advance updates the attack only while the blend moves and the automatic release is off, so
    // the block starts from the current blend.
    attackCoeff = attackCoefficientFor (levelDetector.getCurrentPeakBlend());
    statistics.clear();
}

// Counts consecutive queries with the same release time and threshold; the == test builds the
// table once, on the 2048th query in a row.
float DetectorChain::untabulatedCoefficientFor (float leftEnvelope, float releaseMs, float thresholdDb) noexcept
{
    if (releaseMs == heldReleaseMs && thresholdDb == heldThresholdDb)
    {
        // A release time and threshold that held this long will likely hold on: tabulate them, over the band as
        // contains last measured it for this threshold, each node the way an envelope there goes.
        if (++heldQueries == queriesBeforeTable)
            nearTable.build (releaseMs,
                             thresholdDb,
                             nearThresholdBand.low,
                             nearThresholdBand.high,
                             [this, releaseMs, thresholdDb] (float level, float& coefficient) {
                                 // piece is -1 below the threshold, 1 above it, and 0 when the
                                 // level lies 6 dB or more away.
                                 auto piece = 0;
                                 coefficient = nearThresholdCoefficientFor (level, releaseMs, thresholdDb, piece);
                                 return piece;
                             });
    }
    else
    {
        heldReleaseMs = releaseMs;
        heldThresholdDb = thresholdDb;
        heldQueries = 1;
    }
    auto piece = 0;
    // This query is always answered directly, even the one that just built the table.
    return nearThresholdCoefficientFor (leftEnvelope, releaseMs, thresholdDb, piece);
}

float DetectorChain::attackCoefficientFor (float peakBlend) const noexcept
{
    // Clamping keeps the index inside attackBaseMs for any type value.
    const auto t = (size_t) juce::jlimit (0, 3, type);
    // For type 0, a peak blend of 1 gives 3 x 0.5 = 1.5 ms and a blend of 0 gives 3 ms; type 3
    // stays at 30 ms.
    const auto attackMs = t == 3 ? attackBaseMs[3] : attackBaseMs[t] * (1.0f - 0.5f * peakBlend);
    return OnePole::coefficient (sampleRate, attackMs);
}

LinkChange DetectorChain::applyLinkChange (bool isStereo) noexcept
{
    // Holds are capped at 50 ms of samples, which is 2205 at 44.1 kHz.
    releaseStages.limitHolds (static_cast<int> (std::lround (0.05 * sampleRate)));
    // On linking, both envelopes take the louder one (left alone in mono), so the shared envelope
    // never drops at the switch.
    if (! dualMonoRequested)
        envelope.fill (isStereo ? std::max (envelope[0], envelope[1]) : envelope[0]);
    autoRelease.restart (envelope, isStereo);
    // The active state changes only after the envelopes and the automatic release have been
    // adjusted to it.
    dualMonoActive = dualMonoRequested;
    dualMonoPending = false;
    return dualMonoActive ? LinkChange::toUnlinked : LinkChange::toLinked;
}

void DetectorChain::followEnvelopes (const RunLevels& levels,
                                     int numSamples,
                                     const DriftSnapshot& drift,
                                     float* leftEnvelope,
                                     float* rightEnvelope) noexcept
{
    const auto release = releaseSmooth.getTargetValue(); // the ramp rests: every sample's value
    const auto releaseDrift = drift.values[DriftSnapshot::releaseTime];

    if (! dualMonoActive && ! autoReleaseOn)
    {
        // linked channels under the fixed release share one envelope: the whole recursion runs in locals
        auto e = envelope[0];
        // These locals are written back once, after the loop.
        auto smoothedMs = releaseSmoothedMs, effectiveMs = effectiveReleaseMs;
        const auto attack = attackCoeff;
        const auto attackStep = [attack] (float env, float level) noexcept {
            // With a difference d = level - env of 0.5, the factor is 1 - (1 - attack) x 1.0 =
            // attack; larger jumps shrink the factor and so attack faster.
            return level + (env - level) * (1.0f - (1.0f - attack) * (0.1f + 1.8f * (level - env)));
        };
        // With the smoothing at rest, the release coefficient away from the threshold can be
        // computed once for the whole run.
        if (canFollowLinkedRelease())
        {
            auto run = beginLinkedRelease (drift);
            for (int i = 0; i < numSamples; ++i)
                leftEnvelope[i] = rightEnvelope[i] = run.process (levels.level[2 * i], levels.level[2 * i + 1]);
            endLinkedRelease (run);
            return;
        }
        for (int i = 0; i < numSamples; ++i)
        {
            // Each sample moves the smoothed release one step toward the target, as advance does.
            smoothedMs = release + (smoothedMs - release) * releaseSmoothingCoeff;
            effectiveMs = smoothedMs * releaseDrift;
            const auto level = std::max (levels.level[2 * i], levels.level[2 * i + 1]);
            e = level > e ? attackStep (e, level) : level + (e - level) * leftReleaseCoefficientFor (e, effectiveMs);
            // The floor keeps the envelope's level in decibels defined during silence.
            e = std::max (e, minimumEnvelope);
            leftEnvelope[i] = e;
            rightEnvelope[i] = e;
        }
        envelope = { { e, e } };
        releaseSmoothedMs = smoothedMs;
        effectiveReleaseMs = effectiveMs;
        return;
    }

#if LUMO_STEREO_SSE
    if (! dualMonoActive)
    {
        // linked under the automatic release: its analysis runs ahead of the envelope, four samples at a time
        if (release + (releaseSmoothedMs - release) * releaseSmoothingCoeff == releaseSmoothedMs)
        {
            // the release smoothing has come to rest: every sample's step gives this release time again
            effectiveReleaseMs = releaseSmoothedMs * releaseDrift;
            // Only the first numSamples entries are written, so a run must not be longer than
            // maxRunLength.
            std::fill (runReleaseMs.begin(), runReleaseMs.begin() + numSamples, effectiveReleaseMs);
        }
        else
        {
            // Each sample's own effective release time is stored for the automatic release to
            // read.
            for (int i = 0; i < numSamples; ++i)
            {
                releaseSmoothedMs = release + (releaseSmoothedMs - release) * releaseSmoothingCoeff;
                effectiveReleaseMs = releaseSmoothedMs * releaseDrift;
                runReleaseMs[(size_t) i] = effectiveReleaseMs;
            }
        }
        // std::exchange passes on whether the level detection took the programme averages, and
        // clears the flag so only this run sees it.
        autoRelease.processLinkedRun (levels.level,
                                      levels.rectified,
                                      levels.rms,
                                      runReleaseMs.data(),
                                      numSamples,
                                      leftEnvelope,
                                      releaseStages,
                                      std::exchange (isProgrammeTaken, false));
        // The floor is applied after the automatic release writes the shared envelope, and both
        // channels receive it.
        for (int i = 0; i < numSamples; ++i)
            leftEnvelope[i] = rightEnvelope[i] = std::max (leftEnvelope[i], minimumEnvelope);
        // For an empty run, the stored envelope keeps its earlier value.
        if (numSamples > 0)
            envelope.fill (leftEnvelope[numSamples - 1]);
        return;
    }
#endif

    // This is the unlinked path (and the linked automatic path without SSE): it runs the same
    // per-sample steps as process.
    for (int i = 0; i < numSamples; ++i)
    {
        releaseSmoothedMs = release + (releaseSmoothedMs - release) * releaseSmoothingCoeff;
        effectiveReleaseMs = releaseSmoothedMs * releaseDrift;

        std::array<LevelDetector::ChannelLevel, 2> sampleLevels;
        for (size_t c = 0; c < 2; ++c)
        {
            const auto k = (size_t) (2 * i) + c;
            sampleLevels[c].level = levels.level[k];
            // The rectified signal and the RMS are read only by the automatic release.
            if (autoReleaseOn)
            {
                sampleLevels[c].rectified = levels.rectified[k];
                sampleLevels[c].rms = levels.rms[k];
            }
        }
        if (autoReleaseOn)
            autoRelease.processSample (
                sampleLevels, true, ! dualMonoActive, effectiveReleaseMs, envelope, releaseStages);
        else
            fixedRelease (sampleLevels, true);

        for (auto& e : envelope)
            e = std::max (e, minimumEnvelope);
        leftEnvelope[i] = envelope[0];
        rightEnvelope[i] = envelope[1];
    }
}

void DetectorChain::computeGains (const RunLevels& levels,
                                  const float* leftEnvelope,
                                  const float* rightEnvelope,
                                  int numSamples,
                                  float* leftGain,
                                  float* rightGain,
                                  float* decibels) noexcept
{
    // gains; linked channels share their envelope, so the right gains are the left ones
    const auto isLinked = ! dualMonoActive;
    float* const leftDecibels = decibels;
    // When linked, both channels share one decibel buffer; unlinked, decibels must hold 2 x
    // numSamples values.
    float* const rightDecibels = isLinked ? decibels : decibels + numSamples;
    gainComputer.processRun (leftEnvelope, leftGain, leftDecibels, numSamples);
    if (isLinked)
        std::copy (leftGain, leftGain + numSamples, rightGain);
    else
        gainComputer.processRun (rightEnvelope, rightGain, rightDecibels, numSamples);

    // statistics: the lowest gains and the automatic release's extremes take no order; the sums do, sample by sample
    statistics.lowestGainDb[0] = lowestOf (leftDecibels, numSamples, statistics.lowestGainDb[0]);
    statistics.lowestGainDb[1] = lowestOf (rightDecibels, numSamples, statistics.lowestGainDb[1]);
    // When the sums are skipped they stay at 0, because prepareBlock clears the statistics.
    if (reductionSumsNeeded)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The reduction is positive dB: a gain of -3 dB gives 3, and a gain of +1 dB gives 0.
            const auto left = std::max (-leftDecibels[i], 0.0f), right = std::max (-rightDecibels[i], 0.0f);
            statistics.reductionSumDb[0] += left;
            statistics.reductionSumDb[1] += right;
            statistics.largerReductionSumDb += std::max (std::max (0.0f, left), right);
        }
    }
    // The automatic release's statistics take the whole run at once, using the same decibel
    // buffers.
    if (autoReleaseOn)
        autoRelease.stats.addRun (levels.level, leftDecibels, rightDecibels, numSamples);
}
