// The meters against a real processor, reading it as the window does: a block of audio moves the readings they
// show, and stopping the audio lets them fall back once the block counter stands still.
#include "editor/ProcessorMeterReadings.h"

#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"
#include "ui/meters/GRLedBar.h"
#include "ui/meters/VULedBar.h"

#include <gtest/gtest.h>

namespace
{
struct MetersOnProcessor : lumo::test::PreparedProcessor
{
    /** One block of a 1 kHz sine per meter tick, as a host playing steadily would deliver. */
    void playAndTick (float amplitude, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            auto block = lumo::test::sine (1000.0, sampleRate, blockSize, amplitude);
            render (std::move (block));
            level.timerCallback();
            reduction.timerCallback();
        }
    }

    void tickWithoutAudio (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            level.timerCallback();
            reduction.timerCallback();
        }
    }

    static int fullyLit (const LedLadder::LedValues& leds) { return (int) std::count (leds.begin(), leds.end(), 1.0f); }

    ProcessorMeterReadings readings { processor };
    VULedBar level { readings };
    GRLedBar reduction { readings };
};
} // namespace

TEST_F (MetersOnProcessor, ShowWhatTheEngineMeasuresAndFallBackWhenAudioStops)
{
    set ("threshold", -40.0f); // a loud sine against a low threshold: plenty of reduction
    playAndTick (0.5f, 80);

    const auto outputDb = processor.getOutputLevelDb (0);
    const auto reductionDb = processor.getGainReductionDb (0);
    ASSERT_GT (outputDb, -40.0f);
    ASSERT_LT (reductionDb, -3.0f);

    EXPECT_NEAR (level.getLevelLeftDb(), outputDb, 1.5f); // a steady sine: the peak barely moves block to block
    EXPECT_NEAR (reduction.getLevelLeftDb(), reductionDb, 1.0f);
    EXPECT_GT (fullyLit (level.getLedLeft()), 5);
    EXPECT_GT (fullyLit (reduction.getLedLeft()), 3);
    EXPECT_EQ (level.getLedLeft(), level.getLedRight()) << "the same sine on both channels";

    const auto shownLevel = level.getLevelLeftDb();
    const auto shownReduction = reduction.getLevelLeftDb();
    tickWithoutAudio (5);
    EXPECT_EQ (level.getLevelLeftDb(), shownLevel) << "five ticks without a block still show the last one";

    tickWithoutAudio (4);
    EXPECT_NEAR (level.getLevelLeftDb(), shownLevel - 4.0f * 1.3125f, 1.0e-3f);
    EXPECT_NEAR (reduction.getLevelLeftDb(), juce::jmin (shownReduction + 4.0f * 0.6f, 0.0f), 1.0e-3f);

    tickWithoutAudio (200);
    EXPECT_EQ (level.getLevelLeftDb(), -100.0f);
    EXPECT_EQ (reduction.getLevelLeftDb(), 0.0f);
    EXPECT_EQ (fullyLit (level.getLedLeft()), 0);
    EXPECT_EQ (fullyLit (reduction.getLedLeft()), 0);

    playAndTick (0.5f, 1);
    EXPECT_NEAR (level.getLevelLeftDb(), processor.getOutputLevelDb (0), 1.0e-6f) << "a new block shows at once";
}

TEST_F (MetersOnProcessor, QuietAudioLightsFewerLeds)
{
    playAndTick (0.5f, 60);
    const auto loud = fullyLit (level.getLedLeft());

    playAndTick (0.005f, 200); // 40 dB quieter
    const auto quiet = fullyLit (level.getLedLeft());

    EXPECT_LT (quiet, loud);
    EXPECT_NEAR (level.getLevelLeftDb(), processor.getOutputLevelDb (0), 1.5f);
}
