/*
 * Turns raw outputHpf and outputLpf values into cut-off ramps and on/off fades, and tunes the two
 * state-variable filters from them. prepare sets the ramp lengths and forces a retune. snap jumps
 * the ramps and setBlockTarget aims them once per block. setCutoffs is what the per-sample advance
 * calls while a cut-off ramps or a retune is pending.
 */
#include "engine/stages/OutputFilters.h"

#include "engine/FilterValues.h"

void OutputFilters::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    hpfHzSmooth.reset (sampleRate, 0.1);
    lpfHzSmooth.reset (sampleRate, 0.025);
    hpfOnSmooth.reset (sampleRate, 0.04);
    lpfOnSmooth.reset (sampleRate, 0.03);

    // NaN marks the last cut-offs as unknown, so the next setCutoffs cannot skip them as
    // unchanged.
    lastHpfCutoff = lastLpfCutoff = std::numeric_limits<float>::quiet_NaN();
    needsRetune = true;
}

void OutputFilters::snap (float hpfValue, float lpfValue) noexcept
{
    hpfHzSmooth.setCurrentAndTargetValue (hpfDesignCutoff (hpfValue));
    lpfHzSmooth.setCurrentAndTargetValue (lpfDesignCutoff (lpfValue, sampleRate));
    hpfOnSmooth.setCurrentAndTargetValue (isHpfActive (hpfValue) ? 1.0f : 0.0f);
    lpfOnSmooth.setCurrentAndTargetValue (isLpfActive (lpfValue) ? 1.0f : 0.0f);
    needsRetune = true;
}

void OutputFilters::resetFilters() noexcept
{
    highPass.reset();
    lowPass.reset();
    // Forced, so the cleared filters are tuned even when the cut-offs equal the last ones applied.
    setCutoffs (hpfHzSmooth.getCurrentValue(), lpfHzSmooth.getCurrentValue(), true);
    needsRetune = true;
}

void OutputFilters::setBlockTarget (float hpfValue, float lpfValue) noexcept
{
    const auto isHighPassOn = isHpfActive (hpfValue);
    const auto isLowPassOn = isLpfActive (lpfValue);
    // a filter that stood still while off starts again from silence, not from a state long out of date
    if (isHighPassOn && isIdle (hpfOnSmooth))
        highPass.reset();
    if (isLowPassOn && isIdle (lpfOnSmooth))
        lowPass.reset();
    if (isHighPassOn)
        hpfHzSmooth.setTargetValue (hpfDesignCutoff (hpfValue));
    if (isLowPassOn)
        lpfHzSmooth.setTargetValue (lpfDesignCutoff (lpfValue, sampleRate));
    hpfOnSmooth.setTargetValue (isHighPassOn ? 1.0f : 0.0f);
    lpfOnSmooth.setTargetValue (isLowPassOn ? 1.0f : 0.0f);
}

void OutputFilters::setCutoffs (float highPassHz, float lowPassHz, bool force) noexcept
{
    if (sampleRate <= 0.0)
        return;

    // Both cut-offs stay below Nyquist: a high-pass at or above half the rate (possible below 40.8 kHz)
    // would turn the filter unstable.
    const auto nyquistLimit = (float) (0.49 * sampleRate);
    // At 44.1 kHz the limit is 21609 Hz, so a 20 kHz high-pass passes unchanged. At 32 kHz the
    // limit drops to 15680 Hz. The low-pass has no 20 kHz cap, only the 10 Hz floor and this
    // limit.
    const auto h = juce::jmin (juce::jlimit (10.0f, 20000.0f, highPassHz), nyquistLimit);
    const auto l = lowPassHz < 10.0f ? 10.0f : juce::jmin (nyquistLimit, lowPassHz);

    // A ramp step from 1000 Hz to 1000.03 Hz retunes nothing. Once both cut-offs have moved 0.05
    // Hz or less, the filters keep their coefficients.
    if (! force && ! std::isnan (lastHpfCutoff) && ! std::isnan (lastLpfCutoff) && std::abs (h - lastHpfCutoff) <= 0.05f
        && std::abs (l - lastLpfCutoff) <= 0.05f)
        return;

    highPass.setCutoff (h, sampleRate);
    lowPass.setCutoff (l, sampleRate);
    lastHpfCutoff = h;
    lastLpfCutoff = l;
}
