#include "engine/stages/DetailStage.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr float thresholdDb = -18.0f;

struct DetailRig
{
    explicit DetailRig (float amount)
    {
        detail.prepare (rate);
        detail.snap (amount);
        detail.prepareBlock (100.0f);
    }

    /** Runs the stage for a while at a steady level and reduction; returns the lift afterwards. */
    float run (double seconds, float levelDb, float reductionDb = 0.0f, bool isStereo = false)
    {
        for (int i = 0; i < (int) (seconds * rate); ++i)
            detail.process (thresholdDb, { levelDb, levelDb }, { reductionDb, reductionDb }, isStereo, true);
        return detail.getLiftDb (0);
    }

    DetailStage detail;
};
} // namespace

TEST (DetailStage, LiftsQuietMaterialNoFasterThanItsRiseLimit)
{
    DetailRig rig (10.0f);
    // 12 dB or more below the threshold: the full lift of 9.2 dB, reached at no more than 24 dB per second
    const auto afterTenth = rig.run (0.1, thresholdDb - 20.0f);
    EXPECT_LE (afterTenth, 2.4f + 1.0e-3f);
    EXPECT_GT (afterTenth, 2.3f);
    EXPECT_NEAR (rig.run (2.0, thresholdDb - 20.0f), 9.2f, 0.02f);
    EXPECT_NEAR (rig.detail.getGain (0), std::pow (10.0f, 9.2f / 20.0f), 0.01f);
    EXPECT_EQ (rig.detail.getGain (1), rig.detail.getGain (0)); // mono: the right copies the left
}

TEST (DetailStage, LiftGrowsTowardsTheFullDepthFurtherBelowTheThreshold)
{
    const float distances[] = { 0.5f, 3.0f, 6.0f, 12.0f, 30.0f };
    auto previous = -1.0f;
    for (const auto distance : distances)
    {
        DetailRig rig (10.0f);
        const auto lift = rig.run (3.0, thresholdDb - distance);
        SCOPED_TRACE (distance);
        EXPECT_GE (lift, previous);
        EXPECT_LE (lift, 9.2f + 1.0e-3f);
        previous = lift;
    }
    EXPECT_NEAR (previous, 9.2f, 0.02f);
}

TEST (DetailStage, LiftFallsFastOnceTheLevelRisesAboveTheThreshold)
{
    DetailRig rig (10.0f);
    rig.run (2.0, thresholdDb - 20.0f);
    // above threshold + 0.25 dB the lift sinks with the 20 ms recovery
    EXPECT_NEAR (rig.run (0.02, thresholdDb + 1.0f), 9.2f / std::exp (1.0f), 0.1f);
    EXPECT_LT (rig.run (0.1, thresholdDb + 1.0f), 0.1f);
}

TEST (DetailStage, ThresholdHasQuarterDecibelHysteresis)
{
    DetailRig rig (10.0f);
    rig.run (1.0, thresholdDb - 20.0f);
    const auto lifted = rig.detail.getLiftDb (0);
    rig.run (0.05, thresholdDb + 0.2f); // inside the band: still below, so the lift sinks with the slow release
    EXPECT_GT (rig.detail.getLiftDb (0), lifted - 2.5f);
    rig.run (0.05, thresholdDb + 0.3f); // past the band: the lift drops quickly
    EXPECT_LT (rig.detail.getLiftDb (0), 1.0f);
}

TEST (DetailStage, CompressionEatsIntoTheLift)
{
    DetailRig plain (10.0f), compressed (10.0f);
    const auto free = plain.run (3.0, thresholdDb - 20.0f);
    const auto reduced = compressed.run (3.0, thresholdDb - 20.0f, 6.0f);
    EXPECT_NEAR (free - reduced, 0.85f * 6.0f, 0.05f);
}

TEST (DetailStage, LinkedStereoFollowsTheLouderChannel)
{
    DetailStage detail;
    detail.prepare (rate);
    detail.snap (10.0f);
    detail.prepareBlock (100.0f);
    for (int i = 0; i < (int) rate * 2; ++i) // left far below the threshold, right above it
        detail.process (thresholdDb, { thresholdDb - 30.0f, thresholdDb + 3.0f }, { 0.0f, 0.0f }, true, true);
    EXPECT_EQ (detail.getLiftDb (0), 0.0f);
    EXPECT_EQ (detail.getGain (0), detail.getGain (1));

    for (int i = 0; i < (int) rate * 2; ++i) // unlinked: each channel on its own
        detail.process (thresholdDb, { thresholdDb - 30.0f, thresholdDb + 3.0f }, { 0.0f, 0.0f }, true, false);
    EXPECT_NEAR (detail.getLiftDb (0), 9.2f, 0.02f);
    EXPECT_EQ (detail.getLiftDb (1), 0.0f);

    detail.linkChannels(); // linking merges: the larger lift wins
    EXPECT_EQ (detail.getLiftDb (1), detail.getLiftDb (0));
}

TEST (DetailStage, RestingAtZeroSkipsTheStageWithUnityGain)
{
    DetailRig rig (10.0f);
    rig.run (1.0, thresholdDb - 20.0f);
    rig.detail.setBlockTarget (0.0f);
    ASSERT_TRUE (rig.detail.prepareBlock (100.0f)); // still fading out
    rig.run (0.1, thresholdDb - 20.0f);
    EXPECT_FALSE (rig.detail.prepareBlock (100.0f));
    EXPECT_EQ (rig.detail.getGain (0), 1.0f);
    EXPECT_EQ (rig.detail.getLiftDb (1), 0.0f);
}
