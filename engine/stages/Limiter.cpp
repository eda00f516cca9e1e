/*
 * Sets the limiter's mode and derives its release coefficient, then starts the amount and release
 * ramps either at once (prepare, snap) or gliding (setBlockMode). Call prepare first, because
 * setMode reads the sample rate.
 */
#include "engine/stages/Limiter.h"

void Limiter::setMode (int newMode) noexcept
{
    mode = juce::jlimit ((int) off, (int) aggro, newMode);
    const auto releaseSeconds = mode == aggro ? 0.01 : 0.15;
    // A one-pole coefficient: at 48 kHz, Safe's 0.15 s gives about 0.99986 and Aggro's 10 ms about
    // 0.9979.
    releaseCoeff = (float) std::exp (-1.0 / (sampleRate * releaseSeconds));
}

void Limiter::prepare (double newSampleRate, int newMode) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    amountSmooth.reset (sampleRate, 0.023);
    releaseSmooth.reset (sampleRate, 0.023);
    snap (newMode);
}

void Limiter::snap (int newMode) noexcept
{
    setMode (newMode);
    gain = { 1.0f, 1.0f };
    amountSmooth.setCurrentAndTargetValue (mode > off ? 1.0f : 0.0f);
    releaseSmooth.setCurrentAndTargetValue (releaseCoeff);
}

bool Limiter::setBlockMode (int newMode) noexcept
{
    const auto clamped = juce::jlimit ((int) off, (int) aggro, newMode);
    // An unchanged mode returns false and leaves the running ramps alone.
    if (clamped == mode)
        return false;
    setMode (clamped);
    amountSmooth.setTargetValue (mode > off ? 1.0f : 0.0f);
    releaseSmooth.setTargetValue (releaseCoeff);
    return true;
}
