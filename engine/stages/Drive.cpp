#include "engine/stages/Drive.h"

#include "engine/stages/dsp/DesignLimits.h"

void Drive::prepare (double sampleRate) noexcept
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    smoother.reset (rate, rampSeconds);
    d = 0.0f;
    curveForDrive = -1.0f;

    // A fixed +3 dB bump at 60 Hz gives driven material its weight.
    const auto coefficients = juce::IIRCoefficients::makePeakFilter (
        rate, DesignLimits::limitFrequency (60.0, rate), 0.707, std::pow (10.0f, 0.15f));
    postFilter.setCoefficients (coefficients);
    reset();
}

void Drive::reset() noexcept { postFilter.reset(); }

void Drive::setTypeWeights (float driveAmountWeight, float filterBlendWeight) noexcept
{
    if (driveAmountWeight == amountWeight && filterBlendWeight == filterWeight)
        return;
    amountWeight = driveAmountWeight;
    filterWeight = filterBlendWeight;
    curveForDrive = -1.0f; // a new type: recompute the curve on the next sample
}

void Drive::updateCurve() noexcept
{
    pre = 6.825f * d * d + 1.0f;
    amount = juce::jlimit (0.0f, 1.0f, amountWeight * d * d);
    blend = juce::jlimit (0.0f, 1.0f, filterWeight * d);
    makeup = std::pow (10.0f, 1.5f * d / 20.0f); // up to +1.5 dB
    curveForDrive = d;
}
