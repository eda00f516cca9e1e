/*
 * Checks the snapshot AnalogDrift hands out once per block. The entries up to releaseTime are
 * factors around 1, and levelOffsetDb and thresholdOffsetDb are decibel offsets around 0. With no
 * drive every entry stays exactly neutral, and at full drive they stay within a depth that is
 * deeper when dual mono. Each test calls prepare before nextSnapshot.
 */
#include "engine/AnalogDrift.h"

#include <gtest/gtest.h>

namespace
{
struct Bounds
{
    float factor;
    float offsetDb;
};

/** The extremes of every entry over many blocks. */
Bounds driftExtremes (AnalogDrift& drift, bool dualMono, float drive, int blocks = 5000)
{
    // Both fields keep the largest deviation seen: the factors are measured as their distance from
    // 1, and the offsets as their distance from 0.
    Bounds worst { 0.0f, 0.0f };
    for (int b = 0; b < blocks; ++b)
    {
        const auto s = drift.nextSnapshot (dualMono, drive);
        for (int e = 0; e <= DriftSnapshot::releaseTime; ++e)
            worst.factor = std::max (worst.factor, std::abs (s[e] - 1.0f));
        worst.offsetDb = std::max ({ worst.offsetDb,
                                     std::abs (s[DriftSnapshot::levelOffsetDb]),
                                     std::abs (s[DriftSnapshot::thresholdOffsetDb]) });
    }
    return worst;
}

TEST (AnalogDrift, WithoutDriveEverythingIsExactlyNeutral)
{
    AnalogDrift drift;
    drift.prepare (48000.0, 64);
    for (const auto dualMono : { false, true })
    {
        for (int b = 0; b < 200; ++b)
        {
            const auto s = drift.nextSnapshot (dualMono, 0.0f);
            for (int e = 0; e <= DriftSnapshot::releaseTime; ++e)
                ASSERT_EQ (s[e], 1.0f) << "entry " << e;
            ASSERT_EQ (s[DriftSnapshot::levelOffsetDb], 0.0f);
            ASSERT_EQ (s[DriftSnapshot::thresholdOffsetDb], 0.0f);
        }
    }
}

TEST (AnalogDrift, FullDriveStaysWithinItsDepth)
{
    AnalogDrift drift;
    drift.prepare (44100.0, 32);

    const auto linked = driftExtremes (drift, false, 1.0f);
    EXPECT_GT (linked.factor, 0.0f);
    EXPECT_LE (linked.factor, 0.0015f + 1.0e-6f);
    EXPECT_LE (linked.offsetDb, 0.011f);

    // The same drift object keeps running, so the dual-mono pass starts from the state the linked
    // pass left behind.
    const auto unlinked = driftExtremes (drift, true, 1.0f);
    EXPECT_GT (unlinked.factor, linked.factor); // dual mono drifts deeper
    EXPECT_LE (unlinked.factor, 0.015f + 1.0e-6f);
    EXPECT_LE (unlinked.offsetDb, 0.02f);

    EXPECT_LE (driftExtremes (drift, false, 7.0f).factor, 0.0015f + 1.0e-6f); // drive is clamped to 1
}

TEST (AnalogDrift, LinkedChannelsMoveTogetherUnlinkedApart)
{
    AnalogDrift drift;
    drift.prepare (48000.0, 128);
    auto differed = false;
    for (int b = 0; b < 500; ++b)
    {
        const auto linked = drift.nextSnapshot (false, 1.0f);
        ASSERT_EQ (linked[DriftSnapshot::inputLeft], linked[DriftSnapshot::inputRight]);
        const auto unlinked = drift.nextSnapshot (true, 1.0f);
        differed = differed || unlinked[DriftSnapshot::inputLeft] != unlinked[DriftSnapshot::inputRight];
    }
    EXPECT_TRUE (differed);
}

TEST (AnalogDrift, ToleratesDegenerateRatesAndBlockSizes)
{
    AnalogDrift drift;
    // A zero rate and a zero block size must still give finite entries within the dual-mono depth.
    drift.prepare (0.0, 0);
    for (int b = 0; b < 100; ++b)
    {
        const auto s = drift.nextSnapshot (true, 1.0f);
        for (int e = 0; e < DriftSnapshot::numEntries; ++e)
            ASSERT_TRUE (std::isfinite (s[e]));
        ASSERT_LE (std::abs (s[DriftSnapshot::inputLeft] - 1.0f), 0.015f + 1.0e-6f);
    }
}

TEST (AnalogDrift, OffsetsAreLimitedToATinyRange)
{
    // The offset is the factor in decibels, limited to plus or minus 0.02 dB. 1.001 gives
    // 20·log10(1.001), about 0.00868 dB, while 2 would give about 6 dB and 0.1 about -20 dB, so
    // both clip to the limit.
    EXPECT_FLOAT_EQ (AnalogDrift::driftOffsetDb (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (AnalogDrift::driftOffsetDb (2.0f), 0.02f);
    EXPECT_FLOAT_EQ (AnalogDrift::driftOffsetDb (0.1f), -0.02f);
    EXPECT_NEAR (AnalogDrift::driftOffsetDb (1.001f), 0.00868f, 1.0e-5f);
}
} // namespace
