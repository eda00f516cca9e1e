#include "engine/stages/ReleaseStages.h"

#include <gtest/gtest.h>

namespace
{
struct StageCase
{
    float releaseMs, fraction1, fraction2;
    int stage1Samples, stage2Samples; // at 48 kHz
};
} // namespace

TEST (ReleaseStages, StageLengthsAreFractionsOfTheReleaseTime)
{
    const StageCase cases[] = {
        { 100.0f, 0.3f, 0.2f, 1440, 960 },    // the fixed release's fractions: 30 ms and 20 ms
        { 100.0f, 0.35f, 0.35f, 1680, 1680 }, // a crest factor of 4: 35 ms each
        { 100.0f, 0.6f, 0.5f, 2356, 1964 },   // together at most 90 % of the release
        { 10.0f, 0.01f, 0.01f, 48, 48 },      // fractions below 5 % count as 5 %, and a stage lasts at least 1 ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.releaseMs << " ms, " << c.fraction1 << " / " << c.fraction2);
        ReleaseStages stages;
        stages.prepare (48000.0);
        stages.start (0, c.releaseMs, c.fraction1, c.fraction2);
        EXPECT_EQ (stages.getStageLength (0, 1), c.stage1Samples);
        EXPECT_EQ (stages.getStageLength (0, 2), c.stage2Samples);
    }
}

TEST (ReleaseStages, StagesRunInOrderAndTheLastLastsUntilTheNextAttack)
{
    ReleaseStages stages;
    stages.prepare (48000.0);
    stages.start (1, 100.0f, 0.3f, 0.2f);

    int samples = 0;
    while (stages.getStage (1) == 1)
    {
        stages.advance (1);
        ++samples;
    }
    EXPECT_EQ (samples, 1440);
    while (stages.getStage (1) == 2)
    {
        stages.advance (1);
        ++samples;
    }
    EXPECT_EQ (samples, 1440 + 960);

    for (int i = 0; i < 100000; ++i)
        stages.advance (1);
    EXPECT_EQ (stages.getStage (1), 3);
    EXPECT_EQ (stages.getStage (0), 0); // the other channel never moved

    stages.stop (1);
    EXPECT_EQ (stages.getStage (1), 0);
}

TEST (ReleaseStages, SecondHoldGrowsWithSteadiness)
{
    ReleaseStages stages;
    stages.prepare (48000.0);
    EXPECT_EQ (stages.holdSamplesFor (0.0f), 192); // 4 ms
    EXPECT_EQ (stages.holdSamplesFor (1.0f), 384); // 8 ms
    EXPECT_EQ (stages.holdSamplesFor (7.0f), 384);
}
