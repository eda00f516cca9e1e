/*
 * Tests the automatic release's timing. computeTiming turns a release kind, a transient measure
 * and the lowest gain into attack, fast release, slow release and hold values. The coefficients
 * are compared with one-pole coefficients for the expected times in ms. It also checks how a
 * sudden loud block changes the timing, and how compressor types map to release kinds.
 */
#include "engine/stages/AutoRelease.h"

#include "engine/stages/dsp/OnePole.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

/** Identical silent blocks: programme with no transients at all, so only the reduction shapes the timing. */
ReleaseTiming steadyTiming (int kind, float lowestGainDb)
{
    ReleaseAnalyser analyser;
    analyser.prepare (rate);
    analyser.clear();
    ReleaseTiming timing;
    // Ten identical blocks let the analyser's state settle before the timing is read.
    for (int block = 0; block < 10; ++block)
        timing = AutoRelease::computeTiming (kind, 0.0f, lowestGainDb, rate, analyser);
    return timing;
}

struct TimingCase
{
    const char* what;
    int kind;
    float lowestGainDb;
    float attackMs, fastMs, slowMs, holdMs;
};
} // namespace

TEST (AutoRelease, SteadyProgrammeTimingFollowsTheReduction)
{
    const TimingCase cases[] = {
        { "first type, no reduction", 1, 0.0f, 10.0f, 65.0f, 520.0f, 3.0f },
        { "first type, 12 dB of reduction", 1, -12.0f, 10.0f, 350.0f, 2800.0f, 3.0f },
        { "second type, no reduction", 0, 0.0f, 28.0f, 64.8f, 936.0f, 24.0f },
        { "last type, light reduction", 3, -4.0f, 16.0f, 35.0f, 280.0f, 16.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto timing = steadyTiming (c.kind, c.lowestGainDb);
        EXPECT_NEAR (timing.attackCoeff, OnePole::coefficient (rate, c.attackMs), 1.0e-6f);
        EXPECT_NEAR (timing.fastReleaseCoeff, OnePole::coefficient (rate, c.fastMs), 1.0e-6f);
        EXPECT_NEAR (timing.slowReleaseCoeff, OnePole::coefficient (rate, c.slowMs), 1.0e-6f);
        // The hold is counted in samples: for example, 3 ms × 48000 / 1000 gives 144.
        EXPECT_EQ (timing.holdSamples, static_cast<int> (std::lround (c.holdMs * rate / 1000.0)));
    }
}

TEST (AutoRelease, TransientsShortenTheAttackAndTheLastTypeHoldsLonger)
{
    ReleaseAnalyser analyser;
    analyser.prepare (rate);
    analyser.clear();
    const auto steady = AutoRelease::computeTiming (3, 0.0f, 0.0f, rate, analyser);
    const auto jump = AutoRelease::computeTiming (3, 0.9f, 0.0f, rate, analyser); // a sudden loud block

    EXPECT_LT (jump.attackCoeff, steady.attackCoeff); // a smaller coefficient is a faster attack
    // 0.029 × 48000 = 1392 samples, just under 30 ms, which leaves room for rounding.
    EXPECT_GT (jump.holdSamples, steady.holdSamples + static_cast<int> (0.029 * rate)); // the extra 30 ms hold
}

TEST (AutoRelease, TypesMapToTheirReleaseKinds)
{
    // Types 0 and 1 swap their release kinds, while types 2 and 3 keep their own numbers.
    EXPECT_EQ (AutoRelease::kindForType (0), 1);
    EXPECT_EQ (AutoRelease::kindForType (1), 0);
    EXPECT_EQ (AutoRelease::kindForType (2), 2);
    EXPECT_EQ (AutoRelease::kindForType (3), 3);
}
