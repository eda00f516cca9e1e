#include "engine/stages/MixAndOutputGain.h"

#include <gtest/gtest.h>

TEST (MixAndOutputGain, MixBlendsDryAndWetScaledByTheSwitchFade)
{
    struct Case
    {
        float mix, fade, expected;
    };
    // dry 0.2, wet 0.6
    const Case cases[] = {
        { 0.0f, 1.0f, 0.2f },  // mix 0: the dry signal exactly
        { 1.0f, 1.0f, 0.6f },  // all wet
        { 0.5f, 1.0f, 0.4f },
        { 1.0f, 0.0f, 0.2f },  // a switch fade at its bottom leaves only the dry signal
        { 1.0f, 0.5f, 0.4f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mix " << c.mix << ", fade " << c.fade);
        MixAndOutputGain stage;
        stage.prepare (48000.0, 8192);
        stage.snap (c.mix, 1.0f);
        stage.prepareBlock (1);
        stage.advance();
        EXPECT_FLOAT_EQ (stage.process (0, 0.2f, 0.6f, c.fade), c.expected);
    }
}

TEST (MixAndOutputGain, OutputGainRampsPerSampleThenHolds)
{
    MixAndOutputGain stage;
    stage.prepare (48000.0, 8192);
    stage.snap (1.0f, 1.0f);
    stage.setBlockTarget (1.0f, 2.0f);

    stage.prepareBlock (1000);
    auto previous = 1.0f;
    for (int i = 0; i < 1000; ++i)
    {
        stage.advance();
        const auto y = stage.process (i, 0.0f, 1.0f, 1.0f);
        ASSERT_GT (y, previous); // a new value every sample
        previous = y;
    }
    EXPECT_LT (previous, 2.0f);

    stage.prepareBlock (1000); // the 25 ms ramp ends inside this block
    stage.prepareBlock (1000);
    stage.advance();
    EXPECT_FLOAT_EQ (stage.process (999, 0.0f, 1.0f, 1.0f), 2.0f);
}
