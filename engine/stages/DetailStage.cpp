#include "engine/stages/DetailStage.h"

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/OnePole.h"

#include <algorithm>

void DetailStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    amountSmooth.reset (sampleRate, rampSeconds);
    reset();
}

void DetailStage::reset() noexcept
{
    gain = { 1.0f, 1.0f };
    liftDb = { 0.0f, 0.0f };
    gainForLift = { 0.0f, 0.0f };
    below = { true, true };
}

bool DetailStage::prepareBlock (float releaseTargetMs) noexcept
{
    active =
        amountSmooth.isSmoothing() || amountSmooth.getCurrentValue() > 0.01f || amountSmooth.getTargetValue() > 0.01f;
    if (! active)
    {
        reset();
        return false;
    }

    attackCoeff = OnePole::exactCoefficient (sampleRate, 0.09);
    releaseCoeff = OnePole::exactCoefficient (sampleRate, std::max (120.0, 2.5 * (double) releaseTargetMs) / 1000.0);
    recoveryCoeff = OnePole::exactCoefficient (sampleRate, 0.02);
    // dB per sample: a lift rises at most 24 dB/s and sinks at 96 dB/s below or 600 dB/s above the threshold
    riseStep = (float) (24.0 / sampleRate);
    fallStepBelow = (float) (96.0 / sampleRate);
    fallStepAbove = (float) (600.0 / sampleRate);
    return true;
}

void DetailStage::unlinkChannels() noexcept
{
    gain[1] = gain[0];
    liftDb[1] = liftDb[0];
    below[1] = below[0];
    gainForLift[1] = gainForLift[0];
}

void DetailStage::linkChannels() noexcept
{
    const auto mergedGain = std::max (gain[0], gain[1]);
    const auto mergedLift = std::max (liftDb[0], liftDb[1]);
    const auto mergedBelow = below[0] || below[1];
    gain = { mergedGain, mergedGain };
    liftDb = { mergedLift, mergedLift };
    below = { mergedBelow, mergedBelow };
    gainForLift = { -1.0f, -1.0f }; // the merged gain and lift may not belong together: recompute on the next move
}
