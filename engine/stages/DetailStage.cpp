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

void DetailStage::process (float thresholdDb,
                           const std::array<float, 2>& levelDb,
                           const std::array<float, 2>& reductionDb,
                           bool isStereo,
                           bool isLinked) noexcept
{
    const auto a = std::max (amountSmooth.getNextValue(), 0.0f);
    const auto numChannels = isStereo ? 2 : 1;

    if (a <= 0.01f) // fading out: let each lift sink with the recovery coefficient
    {
        for (int c = 0; c < 2; ++c)
        {
            smoothGain (c, 0.0f, true);
            setGainFromLift (c);
        }
        if (! isStereo)
            gain[1] = gain[0];
        return;
    }

    const auto t = juce::jlimit (0.0f, 1.0f, 0.1f * a);
    depth = (1.0f - 0.08f * t * t) * a;
    rangeDb = 9.0f + 3.0f * t;
    const auto reduction = [&reductionDb] (int c) { return juce::jlimit (0.0f, 24.0f, reductionDb[(size_t) c]); };

    if (isStereo && isLinked)
    {
        const auto level = std::max (levelDb[0], levelDb[1]);
        const auto isBelow = belowThreshold (0, level, thresholdDb);
        const auto lift = isBelow ? depthDb (level, thresholdDb) : 0.0f;
        const auto target = std::max (0.0f, lift - 0.85f * std::max (reduction (0), reduction (1)));
        smoothGain (0, target, ! isBelow);
        setGainFromLift (0);
        gain[1] = gain[0];
        liftDb[1] = liftDb[0];
        below[1] = below[0];
        return;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto isBelow = belowThreshold (c, levelDb[(size_t) c], thresholdDb);
        const auto lift = isBelow ? depthDb (levelDb[(size_t) c], thresholdDb) : 0.0f;
        smoothGain (c, std::max (0.0f, lift - 0.85f * reduction (c)), ! isBelow);
        setGainFromLift (c);
    }
    if (! isStereo)
    {
        gain[1] = gain[0];
        liftDb[1] = liftDb[0];
        below[1] = below[0];
    }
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

bool DetailStage::belowThreshold (int channel, float levelDb, float thresholdDb) noexcept
{
    auto& isBelow = below[(size_t) channel];
    if (levelDb <= thresholdDb - hysteresisDb)
        isBelow = true;
    else if (levelDb >= thresholdDb + hysteresisDb)
        isBelow = false;
    return isBelow;
}

float DetailStage::depthDb (float levelDb, float thresholdDb) const noexcept
{
    const auto distance = thresholdDb - levelDb;
    if (distance <= 0.0f)
        return 0.0f;
    const auto u = juce::jlimit (0.0f, 1.0f, distance / rangeDb);
    return u * u * (3.0f - 2.0f * u) * depth; // full lift range dB below the threshold
}

float DetailStage::smoothGain (int channel, float targetDb, bool isNotBelow) noexcept
{
    auto& lift = liftDb[(size_t) channel];
    const auto j = lift;
    const auto k = isNotBelow ? recoveryCoeff : (targetDb > j ? attackCoeff : releaseCoeff);
    const auto y = targetDb + (j - targetDb) * k;
    const auto lowest = j - (isNotBelow ? fallStepAbove : fallStepBelow);
    const auto next = y < lowest ? lowest : std::min (j + riseStep, y);
    lift = std::max (next, 0.0f);
    return lift;
}

void DetailStage::setGainFromLift (int channel) noexcept
{
    const auto c = (size_t) channel;
    if (liftDb[c] == gainForLift[c]) // a lift at rest keeps its gain: no power per sample
        return;
    gain[c] = Decibels::toGain (liftDb[c]);
    gainForLift[c] = liftDb[c];
}
