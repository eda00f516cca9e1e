/*
 * Tests Limiter sample by sample on channel 0. limitOne advances and then processes one sample,
 * and limitAll runs a whole vector between prepareBlock and finishBlock as a single block. The
 * checks cover the ceiling in the safe and aggro modes, the peak of the off mode being unchanged,
 * the immediate catch and the release time constant, aggro's faster recovery, and the ramp after a
 * mode change.
 */
#include "engine/stages/Limiter.h"

#include "tests/engine/stages/StageProbe.h"

#include <gtest/gtest.h>

using namespace lumo::test;

namespace
{
constexpr double rate = 48000.0;

float limitOne (Limiter& limiter, float x)
{
    limiter.advance();
    return limiter.processSample (0, x);
}

std::vector<float> limitAll (Limiter& limiter, const std::vector<float>& in)
{
    std::vector<float> out;
    limiter.prepareBlock();
    for (const auto x : in)
        out.push_back (limitOne (limiter, x));
    // finishBlock gets the number of samples that were processed in the block.
    limiter.finishBlock ((int) in.size());
    return out;
}

float peakOf (const std::vector<float>& x, size_t from = 0)
{
    auto peak = 0.0f;
    for (auto i = from; i < x.size(); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}
} // namespace

TEST (Limiter, HoldsALoudSineToTheCeilingInBothModes)
{
    const auto loud = sineSamples (997.0, rate, 24000, 4.0f); // +12 dBFS
    for (const auto mode : { Limiter::safe, Limiter::aggro })
    {
        SCOPED_TRACE (mode);
        Limiter limiter;
        limiter.prepare (rate, mode);
        const auto out = limitAll (limiter, loud);
        // The peak must land within 0.001 below the ceiling and never above it.
        EXPECT_LE (peakOf (out), Limiter::ceiling + 1.0e-6f);
        EXPECT_GT (peakOf (out), Limiter::ceiling - 1.0e-3f);
    }

    Limiter off;
    off.prepare (rate, Limiter::off);
    // Off must leave the peak exactly as it was.
    EXPECT_FLOAT_EQ (peakOf (limitAll (off, loud)), peakOf (loud));
}

TEST (Limiter, CatchesAPeakAtOnceAndRecoversWithItsReleaseTime)
{
    Limiter limiter;
    limiter.prepare (rate, Limiter::safe);
    limiter.prepareBlock();
    // The first sample, at 1.5, already comes out near 0.99885, so the gain is cut within that
    // same sample.
    EXPECT_NEAR (limitOne (limiter, 1.5f), 0.99885f, 1.0e-5f);
    const auto caught = limiter.getGain (0);

    // 0.15 s minus one sample of quiet input; afterwards the remaining reduction, 1 - gain, should
    // be 1/e (about 37 %) of the amount caught.
    for (int i = 0; i < (int) (0.15 * rate) - 1; ++i) // one time constant of quiet signal
        limitOne (limiter, 0.1f);
    EXPECT_NEAR (1.0f - limiter.getGain (0), (1.0f - caught) / std::exp (1.0f), 0.01f);
}

TEST (Limiter, AggroRecoversFasterThanSafe)
{
    std::vector<float> burstThenQuiet (9600, 0.5f);
    // 480 samples (10 ms) at 2.0, then 0.5; only the first 960 samples are run.
    std::fill (burstThenQuiet.begin(), burstThenQuiet.begin() + 480, 2.0f);
    std::array<float, 2> gainAfter {};
    for (const auto mode : { Limiter::safe, Limiter::aggro })
    {
        Limiter limiter;
        limiter.prepare (rate, mode);
        const auto out = limitAll (limiter, std::vector<float> (burstThenQuiet.begin(), burstThenQuiet.begin() + 960));
        // The later checks read index 0 as safe and index 1 as aggro; the gain is the last output
        // divided by the 0.5 input.
        gainAfter[(size_t) mode - 1] = out.back() / 0.5f;
    }
    // 10 ms after a burst that halved the gain: Safe has barely moved, Aggro is one time constant back
    EXPECT_LT (gainAfter[0], 0.55f);
    EXPECT_NEAR (gainAfter[1], 1.0f - 0.5f / std::exp (1.0f), 0.01f);
}

TEST (Limiter, ModeChangesRampTheAmount)
{
    Limiter limiter;
    limiter.prepare (rate, Limiter::off);
    // setBlockMode reports true only when the mode actually changes, so repeating safe reports
    // false.
    EXPECT_TRUE (limiter.setBlockMode (Limiter::safe));
    EXPECT_FALSE (limiter.setBlockMode (Limiter::safe));
    // A constant 2.0 input shows the ramp of the limiting amount directly in the output level.
    const auto out = limitAll (limiter, std::vector<float> (2400, 2.0f));
    EXPECT_GT (out[1], 1.9f);                         // just started
    EXPECT_NEAR (out[552], 1.5f, 0.01f);              // half way after 11.5 ms
    EXPECT_NEAR (out[1200], Limiter::ceiling, 1.0e-6f); // 23 ms later fully limited
}
