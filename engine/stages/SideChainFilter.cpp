/*
 * Runs a stereo high-pass on the detector's signal from an index parameter, where index 0 means
 * off (10 Hz target, on-ramp at 0). prepare and snap jump both ramps to the index's targets and
 * redesign with cleared state. setBlockTarget only sets new targets. prepareBlock skips the
 * cut-off ramp by a whole block and redesigns when the cut-off has moved.
 */
#include "engine/stages/SideChainFilter.h"

#include "engine/stages/dsp/DesignLimits.h"

// min caps the index at 241 but leaves negative values, which targetHz and the on-ramp both treat
// as off.
int SideChainFilter::indexFromRaw (float rawValue) noexcept { return std::min (juce::roundToInt (rawValue), 241); }

void SideChainFilter::prepare (double newSampleRate, float rawIndex) noexcept
{
    sampleRate = newSampleRate;
    hzSmooth.reset (sampleRate, rampSeconds);
    onSmooth.reset (sampleRate, rampSeconds);

    const auto index = indexFromRaw (rawIndex);
    hzSmooth.setCurrentAndTargetValue (targetHz (index));
    onSmooth.setCurrentAndTargetValue (index > 0 ? 1.0f : 0.0f);
    amount = onSmooth.getCurrentValue();

    // the unclamped cut-off is remembered, so the first block redesigns if the clamp moved it
    const auto cutoff = hzSmooth.getCurrentValue();
    design (juce::jlimit (20.0f, 20000.0f, cutoff));
    lastScHpfCutoff = cutoff;
}

void SideChainFilter::snap (float rawIndex) noexcept
{
    const auto index = indexFromRaw (rawIndex);
    hzSmooth.setCurrentAndTargetValue (targetHz (index));
    onSmooth.setCurrentAndTargetValue (index > 0 ? 1.0f : 0.0f);
    amount = onSmooth.getCurrentValue();
    design (hzSmooth.getCurrentValue()); // the remembered cut-off stays: the next block decides on a redesign
}

void SideChainFilter::setBlockTarget (float rawIndex) noexcept
{
    const auto index = indexFromRaw (rawIndex);
    hzSmooth.setTargetValue (targetHz (index));
    onSmooth.setTargetValue (index > 0 ? 1.0f : 0.0f);
}

void SideChainFilter::prepareBlock (int numSamples) noexcept
{
    hzSmooth.skip (numSamples);
    const auto cutoff = juce::jlimit (20.0f, 20000.0f, hzSmooth.getCurrentValue());
    // lastScHpfCutoff moves only on a redesign, so small moves add up: 0.05 Hz in each of three
    // blocks redesigns on the third.
    if (std::abs (cutoff - lastScHpfCutoff) > 0.1f)
    {
        lastScHpfCutoff = cutoff;
        // filter state is kept: the cut-off glides, so the response should not restart
        const auto coefficients =
            juce::IIRCoefficients::makeHighPass (sampleRate, DesignLimits::limitFrequency (cutoff, sampleRate));
        filters.setCoefficients (coefficients);
    }
}

void SideChainFilter::design (float cutoffHz) noexcept
{
    const auto coefficients =
        juce::IIRCoefficients::makeHighPass (sampleRate, DesignLimits::limitFrequency (cutoffHz, sampleRate));
    filters.setCoefficients (coefficients);
    // Clearing the state suits the jumps from prepare and snap, unlike prepareBlock's glide.
    filters.reset();
}
