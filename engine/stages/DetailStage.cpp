/*
 * Runs the Detail stage's block and run work: it smooths the amount, builds the per-block
 * coefficients and dB slew steps, and hands state across link changes. A vectorised run path
 * follows the per-sample process sample for sample. prepareBlock must run each block before
 * process or processRun, since both read the coefficients and steps it sets. All paths share the
 * per-channel gain, liftDb, below and gainForLift arrays with the inline code.
 */
#include "engine/stages/DetailStage.h"

#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/OnePole.h"

#include <algorithm>

void DetailStage::prepare (double newSampleRate) noexcept
{
    // A non-positive rate falls back to 44100 Hz, so the coefficients and steps stay finite.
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
    // The stage stays on while the amount ramps or either end of the ramp exceeds 0.01, so a fade
    // to zero finishes before the stage stops.
    active =
        amountSmooth.isSmoothing() || amountSmooth.getCurrentValue() > 0.01f || amountSmooth.getTargetValue() > 0.01f;
    if (! active)
    {
        // Stopping puts every channel back at unity gain with no lift at once.
        reset();
        return false;
    }

    attackCoeff = OnePole::exactCoefficient (sampleRate, 0.09);
    // The release time constant is 2.5 times the release target, with a floor of 120 ms: a 100 ms
    // target gives 250 ms, and a 30 ms target gives 120 ms.
    releaseCoeff = OnePole::exactCoefficient (sampleRate, std::max (120.0, 2.5 * (double) releaseTargetMs) / 1000.0);
    recoveryCoeff = OnePole::exactCoefficient (sampleRate, 0.02);
    // dB per sample: a lift rises at most 24 dB/s and sinks at 96 dB/s below or 600 dB/s above the threshold
    riseStep = (float) (24.0 / sampleRate);
    // At 48 kHz these steps are 0.0005, 0.002 and 0.0125 dB per sample.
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
    // Linking keeps the larger gain and lift, and counts the pair as below the threshold if either
    // channel was.
    const auto mergedGain = std::max (gain[0], gain[1]);
    const auto mergedLift = std::max (liftDb[0], liftDb[1]);
    const auto mergedBelow = below[0] || below[1];
    gain = { mergedGain, mergedGain };
    liftDb = { mergedLift, mergedLift };
    below = { mergedBelow, mergedBelow };
    // Lifts never go below zero, so -1 matches no lift and forces setGainFromLift to recompute.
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
    // The amount holds still here, so its target serves the whole run.
    setAmount (std::max (amountSmooth.getTargetValue(), 0.0f));
    // linked channels share their envelope and compressor gain, so the left's level and reduction are the larger
    runChannel (0, thresholdDb, leftEnvelope, leftCompressorGain, numSamples, leftGain);
    if (isLinked)
    {
        std::copy (leftGain, leftGain + numSamples, rightGain);
        gain[1] = gain[0];
        liftDb[1] = liftDb[0];
        below[1] = below[0];
        return;
    }
    runChannel (1, thresholdDb, rightEnvelope, rightCompressorGain, numSamples, rightGain);
}

void DetailStage::runChannel (int channel,
                              float thresholdDb,
                              const float* envelope,
                              const float* compressorGain,
                              int numSamples,
                              float* out) noexcept
{
    const auto c = (size_t) channel;
    // The state lives in locals during the loop and is written back once at the end.
    auto lift = liftDb[c], liftOfGain = gainForLift[c], g = gain[c];
    auto isBelow = below[c];
    const auto lowerEdge = thresholdDb - hysteresisDb, upperEdge = thresholdDb + hysteresisDb;
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    for (int start = 0; start < numSamples; start += 4)
    {
        // what takes no state, four samples at once: the level and its full lift, the compressor's reduction
        alignas (16) float levelDb[4], fullLift[4], reduction[4];
        const auto count = std::min (4, numSamples - start);
        // a last group short of four samples reads ones past the run's end, never past the caller's arrays
        const auto fourOf = [start, count] (const float* values) {
            if (count == 4)
                return _mm_loadu_ps (values + start);
            alignas (16) float padded[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
            std::copy (values + start, values + start + count, padded);
            return _mm_load_ps (padded);
        };
        // The tiny offset keeps a silent envelope from being converted at exactly zero.
        const auto level = SimdMath::fastGainToDb (_mm_add_ps (fourOf (envelope), _mm_set1_ps (1.0e-20f)));
        _mm_store_ps (levelDb, level);
        const auto distance = _mm_sub_ps (_mm_set1_ps (thresholdDb), level);
        // u is the distance below threshold over rangeDb, clamped to 0 to 1, then shaped as
        // u²(3−2u)·depth; with rangeDb 9, a level 4.5 dB under gives u 0.5 and half the depth.
        const auto u = StereoLanes::limit (zero, one, _mm_div_ps (distance, _mm_set1_ps (rangeDb)));
        const auto shaped = _mm_mul_ps (
            _mm_mul_ps (_mm_mul_ps (u, u), _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_set1_ps (2.0f), u))),
            _mm_set1_ps (depth));
        // The mask zeroes the lift at or above the threshold, as depthDb does.
        _mm_store_ps (fullLift, _mm_and_ps (_mm_cmpgt_ps (distance, zero), shaped)); // depthDb
        // XOR with -0 flips the sign, so the reduction becomes positive dB, then it is clamped to
        // 0–24.
        const auto negated = _mm_xor_ps (SimdMath::fastGainToDb (fourOf (compressorGain)), _mm_set1_ps (-0.0f));
        _mm_store_ps (reduction, StereoLanes::limit (zero, _mm_set1_ps (24.0f), negated));

        for (int k = 0; k < count; ++k)
        {
            if (levelDb[k] <= lowerEdge) // belowThreshold, with its hysteresis
                isBelow = true;
            else if (levelDb[k] >= upperEdge)
                isBelow = false;
            // For example, a full lift of 6 dB with 4 dB of reduction gives a target of 6 − 3.4 =
            // 2.6 dB.
            const auto target = std::max (0.0f, (isBelow ? fullLift[k] : 0.0f) - 0.85f * reduction[k]);

            // smoothGain
            const auto j = lift;
            const auto coefficient = ! isBelow ? recoveryCoeff : (target > j ? attackCoeff : releaseCoeff);
            const auto y = target + (j - target) * coefficient;
            const auto lowest = j - (! isBelow ? fallStepAbove : fallStepBelow);
            // Each step limits the one-pole result to riseStep upward and the fall step downward,
            // and the lift never drops below zero.
            lift = std::max (y < lowest ? lowest : std::min (j + riseStep, y), 0.0f);

            if (lift != liftOfGain) // setGainFromLift: a lift at rest keeps its gain
            {
                g = Decibels::fastToGain (lift);
                liftOfGain = lift;
            }
            out[start + k] = g;
        }
    }
    // Writing the state back lets the next run or the per-sample process carry on from here.
    liftDb[c] = lift;
    gainForLift[c] = liftOfGain;
    gain[c] = g;
    below[c] = isBelow;
}
#endif
