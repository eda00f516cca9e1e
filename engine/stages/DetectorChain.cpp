#include "engine/stages/DetectorChain.h"

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace
{
// attack base per compressor type in ms; the peak detector halves it, the last type keeps 30 ms regardless
constexpr float attackBaseMs[] = { 3.0f, 18.0f, 6.0f, 30.0f };
constexpr float minimumEnvelope = 1.0e-9f; // -180 dB: silence still has a defined level
} // namespace

void DetectorChain::prepare (double newSampleRate, const BlockParameters& p) noexcept
{
    sampleRate = newSampleRate;
    type = p.compressorType;
    autoReleaseOn = p.isAutoReleaseOn;

    releaseSmooth.reset (sampleRate, releaseRampSeconds);
    releaseSmooth.setCurrentAndTargetValue (p.releaseMs);
    gainComputer.prepare (sampleRate, p.threshold, p.kneeHard > 0.5f);
    gainComputer.setBlockTarget (p.threshold, p.kneeHard > 0.5f, type);
    sideChain.prepare (sampleRate, p.scHpf);
    levelDetector.prepare (sampleRate, type, p.detectorPeak > 0.5f);
    releaseStages.prepare (sampleRate);
    autoRelease.prepare (sampleRate);
    envelope = {};

    dualMonoFade.reset (sampleRate, linkRampSeconds);
    dualMonoActive = dualMonoRequested = p.isDualMono;
    dualMonoPending = false;
    dualMonoFade.setCurrentAndTargetValue (dualMonoActive ? 1.0f : 0.0f);

    releaseSmoothingCoeff = OnePole::exactCoefficient (sampleRate, releaseSmoothingMs / 1000.0);
    releaseSmoothedMs = p.releaseMs;
    effectiveReleaseMs = p.releaseMs;
    attackCoeff = attackCoefficientFor (levelDetector.getCurrentPeakBlend());
    leftRelease = {};
    rightRelease = {};
    statistics.clear();
}

void DetectorChain::snap (const BlockParameters& p) noexcept
{
    type = p.compressorType;
    gainComputer.snap (p.threshold, p.kneeHard > 0.5f);
    gainComputer.setBlockTarget (p.threshold, p.kneeHard > 0.5f, type);
    releaseSmooth.setCurrentAndTargetValue (p.releaseMs);
    levelDetector.snap (p.detectorPeak > 0.5f);
    designForType (type);
    sideChain.snap (p.scHpf);

    dualMonoPending = false;
    dualMonoActive = dualMonoRequested = p.isDualMono;
    dualMonoFade.setCurrentAndTargetValue (dualMonoActive ? 1.0f : 0.0f);

    autoRelease.stats.clear();
    autoReleaseOn = p.isAutoReleaseOn;
}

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

void DetectorChain::designForType (int compressorType) noexcept
{
    levelDetector.designEmphasis (compressorType);
}

void DetectorChain::prepareBlock (int numSamples, bool isAutoReleaseOn) noexcept
{
    autoReleaseOn = isAutoReleaseOn;
    sideChain.prepareBlock (numSamples);
    levelDetector.prepareBlock (releaseSmooth.getTargetValue(), releaseSmooth.getCurrentValue());
    if (autoReleaseOn)
        autoRelease.prepareBlock (type);
    else
        autoRelease.stats.clear();
    attackCoeff = attackCoefficientFor (levelDetector.getCurrentPeakBlend());
    statistics.clear();
}

float DetectorChain::attackCoefficientFor (float peakBlend) const noexcept
{
    const auto t = (size_t) juce::jlimit (0, 3, type);
    const auto attackMs = t == 3 ? attackBaseMs[3] : attackBaseMs[t] * (1.0f - 0.5f * peakBlend);
    return OnePole::coefficient (sampleRate, attackMs);
}

LinkChange DetectorChain::advance (bool isStereo, const DriftSnapshot& drift) noexcept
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

LinkChange DetectorChain::applyLinkChange (bool isStereo) noexcept
{
    releaseStages.limitHolds (static_cast<int> (std::lround (0.05 * sampleRate)));
    if (! dualMonoRequested)
        envelope.fill (isStereo ? std::max (envelope[0], envelope[1]) : envelope[0]);
    autoRelease.restart (envelope, isStereo);
    dualMonoActive = dualMonoRequested;
    dualMonoPending = false;
    return dualMonoActive ? LinkChange::toUnlinked : LinkChange::toLinked;
}

DetectorOutput DetectorChain::process (const std::array<float, 2>& x,
                                       bool isStereo,
                                       const DriftSnapshot& drift) noexcept
{
    const auto numChannels = isStereo ? 2 : 1;
    const auto useShortAverage = type == 3 && autoReleaseOn;
    std::array<LevelDetector::ChannelLevel, 2> levels;
    for (int c = 0; c < numChannels; ++c)
    {
        auto d = x[(size_t) c];
        if (type == 1) // this type listens to its own output: feedback from the envelope before this sample
            d *= gainComputer.process (envelope[(size_t) c]).linear;
        d = sideChain.processSample (c, d);
        levels[(size_t) c] = levelDetector.processChannel (
            c, d, drift.values[DriftSnapshot::detectorLeft + (size_t) c], useShortAverage, autoReleaseOn);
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

void DetectorChain::fixedRelease (const std::array<LevelDetector::ChannelLevel, 2>& levels, bool isStereo) noexcept
{
    const auto attackStep = [this] (float& e, float level) {
        e = level + (e - level) * (1.0f - (1.0f - attackCoeff) * (0.1f + 1.8f * (level - e)));
    };
    // only a release step needs it, and most samples of loud programme attack
    const auto leftReleaseCoefficient = [this] {
        // near the threshold the release is up to 15 % shorter, so the gain lets go of the knee a little sooner
        auto nearThreshold = 0.0f;
        if (nearThresholdBand.contains (envelope[0], gainComputer.getThresholdDb()))
            nearThreshold = juce::jlimit (
                0.0f,
                1.0f,
                1.0f
                    - std::abs (Decibels::fastGainToDb (envelope[0] + 1.0e-20f) - gainComputer.getThresholdDb())
                          / 6.0f);
        return leftRelease.get (
            sampleRate, juce::jlimit (10.0f, 1500.0f, effectiveReleaseMs * (1.0f - 0.15f * nearThreshold)));
    };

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

void DetectorChain::collectStatistics (const std::array<LevelDetector::ChannelLevel, 2>& levels,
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
