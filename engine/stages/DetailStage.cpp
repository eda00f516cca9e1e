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

#if LUMO_STEREO_SSE
void DetailStage::processRun (float thresholdDb,
                              const float* leftEnvelope,
                              const float* rightEnvelope,
                              const float* leftCompressorGain,
                              const float* rightCompressorGain,
                              int numSamples,
                              bool isLinked,
                              float* leftGain,
                              float* rightGain) noexcept
{
    jassert (active && ! amountSmooth.isSmoothing());
    setAmount (std::max (amountSmooth.getTargetValue(), 0.0f));
    const auto tiny = _mm_set1_ps (1.0e-20f);
    const auto zero = _mm_setzero_ps(), most = _mm_set1_ps (24.0f);
    // the decibel conversions take no state: four samples at once, then the smoothing sample by sample
    const auto reductionOf = [zero, most] (const float* gains) {
        const auto negated = _mm_xor_ps (SimdMath::fastGainToDb (_mm_loadu_ps (gains)), _mm_set1_ps (-0.0f));
        return StereoLanes::limit (zero, most, negated);
    };
    for (int start = 0; start < numSamples; start += 4)
    {
        alignas (16) float levelDb[2][4], reduction[2][4];
        _mm_store_ps (levelDb[0], SimdMath::fastGainToDb (_mm_add_ps (_mm_loadu_ps (leftEnvelope + start), tiny)));
        _mm_store_ps (levelDb[1], SimdMath::fastGainToDb (_mm_add_ps (_mm_loadu_ps (rightEnvelope + start), tiny)));
        _mm_store_ps (reduction[0], reductionOf (leftCompressorGain + start));
        _mm_store_ps (reduction[1], reductionOf (rightCompressorGain + start));
        const auto count = std::min (4, numSamples - start);
        for (int k = 0; k < count; ++k)
        {
            if (isLinked)
            {
                processLinked (thresholdDb, levelDb[0][k], levelDb[1][k], std::max (reduction[0][k], reduction[1][k]));
            }
            else
            {
                processChannel (0, thresholdDb, levelDb[0][k], reduction[0][k]);
                processChannel (1, thresholdDb, levelDb[1][k], reduction[1][k]);
            }
            leftGain[start + k] = gain[0];
            rightGain[start + k] = gain[1];
        }
    }
}
#endif
