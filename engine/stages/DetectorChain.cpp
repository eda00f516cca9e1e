#include "engine/stages/DetectorChain.h"

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/OnePole.h"

#include <algorithm>
#include <cmath>

namespace
{
// attack base per compressor type in ms; the peak detector halves it, the last type keeps 30 ms regardless
constexpr float attackBaseMs[] = { 3.0f, 18.0f, 6.0f, 30.0f };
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

void DetectorChain::designForType (int compressorType) noexcept { levelDetector.designEmphasis (compressorType); }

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
