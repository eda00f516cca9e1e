/*
 * Tests for the two LED ladder meters: the level meter, which lights from the bottom, and the
 * gain-reduction meter, which lights from the top. Each test publishes readings through
 * FakeMeterReadings and then calls timerCallback once per tick. It then checks the LED
 * brightnesses, the dB value the meter holds, or pixels of a component snapshot. The fixture's
 * settle helpers repeat publish-then-tick until the smoothing has finished, so expectations
 * describe the steady state. The snapshot tests save composed images for visual inspection, and
 * only the saving itself is checked.
 */
#include "ui/meters/GRLedBar.h"
#include "ui/meters/VULedBar.h"

#include "tests/support/Snapshots.h"
#include "tests/ui/meters/FakeMeterReadings.h"
#include "ui/EmbeddedImages.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using lumo::test::FakeMeterReadings;
using Leds = LedLadder::LedValues;

// The value ledBrightnessCurve returns at 0.5, as the first test checks; expected wherever a level
// lies midway between two LED thresholds.
constexpr float partialAtHalfway = 0.47435f; // a level half-way between two thresholds

// Each TEST_F gets a fresh fixture, so the readings and their channel count never leak between
// tests.
struct LedMeters : ::testing::Test
{
    /** One block per tick at a steady level, until the LEDs have long settled. */
    template <typename Meter> void settle (Meter& meter, const std::function<void()>& publish, int ticks = 120)
    {
        // Publishing on every tick matters: a meter that gets no new block for more than five
        // ticks treats its reading as silence, as
        // ReadingsThatStopMovingTurnIntoSilenceAfterFiveTicks shows.
        for (int i = 0; i < ticks; ++i)
        {
            publish();
            meter.timerCallback();
        }
    }

    void settleLevel (VULedBar& meter, float leftDb, float rightDb)
    {
        settle (meter, [&] { readings.publishLevels (leftDb, rightDb); });
    }

    void settleReduction (GRLedBar& meter, float leftDb, float rightDb)
    {
        settle (meter, [&] { readings.publishReductions (leftDb, rightDb); });
    }

    // LEDs past the end of expected must be dark, so {} means all off and {1, 1, partialAtHalfway}
    // means LEDs 0 and 1 full, LED 2 partial, the rest off.
    static void expectLeds (const Leds& actual, const std::vector<float>& expected)
    {
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], i < expected.size() ? expected[i] : 0.0f, 1.0e-4f) << "LED " << i;
    }

    // Initialises JUCE's GUI support, which the meters and createComponentSnapshot need.
    juce::ScopedJuceInitialiser_GUI juce;
    FakeMeterReadings readings;
};
} // namespace

TEST_F (LedMeters, PartialLedCurveStaysSoftAndNeverFull)
{
    // Inputs outside 0..1 are clamped: -1 gives the same as 0, and 2 the same as 1. The top value
    // is 0.92, so a partly lit LED never reaches the 1.0 of a fully lit one.
    const std::pair<float, float> cases[] = {
        { -1.0f, 0.0f },
        { 0.0f, 0.0f },
        { 0.15f, 0.0f }, // below 0.08 after the smoothstep: dark
        { 0.5f, partialAtHalfway },
        { 1.0f, 0.92f },
        { 2.0f, 0.92f },
    };

    for (const auto& [x, expected] : cases)
        EXPECT_NEAR (LedLadder::ledBrightnessCurve (x), expected, 1.0e-4f) << "x " << x;

    auto previous = 0.0f;

    // The curve must never fall, and it jumps straight from 0 to at least 0.1, with no faint glow
    // in between.
    for (float x = 0.0f; x <= 1.0f; x += 0.01f)
    {
        const auto b = LedLadder::ledBrightnessCurve (x);
        EXPECT_GE (b, previous);
        EXPECT_TRUE (b == 0.0f || (b >= 0.1f && b <= 0.92f)) << "x " << x << " gives " << b;
        previous = b;
    }
}

TEST_F (LedMeters, LevelMeterLightsFromTheBottomThreshold)
{
    struct Case
    {
        float levelDb;
        std::vector<float> leds;
    };
    // Level thresholds: -65 dB lights LED 0 and -66 dB does not. -47.5 dB is midway from -50 to
    // -45, so LEDs 0 and 1 are full and LED 2 gets the halfway brightness. -12 dB lights 11 LEDs,
    // and -0.5 dB and above lights 15.
    const Case cases[] = {
        { -100.0f, {} },
        { -66.0f, {} }, // LED 0 is only ever fully on or off
        { -65.0f, { 1.0f } },
        { -47.5f, { 1.0f, 1.0f, partialAtHalfway } }, // half-way from -50 to -45
        { -12.0f, std::vector<float> (11, 1.0f) },
        { -0.5f, std::vector<float> (15, 1.0f) },
        { 3.0f, std::vector<float> (15, 1.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.levelDb << " dB");
        // A new meter for each case, so smoothing left over from the previous level cannot affect
        // the result.
        VULedBar meter (readings);
        settleLevel (meter, c.levelDb, c.levelDb);
        expectLeds (meter.getLedLeft(), c.leds);
        expectLeds (meter.getLedRight(), c.leds);
    }
}

TEST_F (LedMeters, ReductionMeterLightsFromTheTopThresholdAndClampsItsReadings)
{
    struct Case
    {
        float reductionDb;
        std::vector<float> leds;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Positive values and NaN read as no reduction, and -0.25 dB is still below the first
    // threshold. -1.5 dB lies midway from -1 to -2, so LED 2 is partial. -70 dB is clamped to -60
    // and lights all 15.
    const Case cases[] = {
        { 0.0f, {} },
        { 2.0f, {} }, // positive: no reduction
        { nan, {} },  // not a number: no reduction
        { -0.25f, {} },
        { -1.5f, { 1.0f, 1.0f, partialAtHalfway } }, // half-way from -1 to -2
        { -70.0f, std::vector<float> (15, 1.0f) },   // shown as -60
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.reductionDb << " dB");
        GRLedBar meter (readings);
        settleReduction (meter, c.reductionDb, c.reductionDb);
        expectLeds (meter.getLedLeft(), c.leds);
    }

    GRLedBar meter (readings);
    settleReduction (meter, -70.0f, -70.0f);
    EXPECT_EQ (meter.getLevelLeftDb(), -60.0f);
}

TEST_F (LedMeters, LedsRiseFastFallSlowAndSnapToTheirTarget)
{
    // Every threshold is -10 dB, so a 0 dB level targets full brightness for all LEDs and -100 dB
    // targets dark.
    Leds thresholds;
    std::fill (thresholds.begin(), thresholds.end(), -10.0f);
    Leds leds {};

    // Rising closes 45 % of the remaining gap per tick: 0 to 0.45, then 0.45 + 0.55 × 0.45 =
    // 0.6975. The return value tells whether anything changed.
    EXPECT_TRUE (LedLadder::updateLedBrightness (0.0f, thresholds, leds, false));
    EXPECT_NEAR (leds[0], 0.45f, 1.0e-6f);
    LedLadder::updateLedBrightness (0.0f, thresholds, leds, false);
    EXPECT_NEAR (leds[0], 0.6975f, 1.0e-6f);

    for (int i = 0; i < 20; ++i)
        LedLadder::updateLedBrightness (0.0f, thresholds, leds, false);

    EXPECT_EQ (leds[0], 1.0f) << "snapped, not creeping";
    EXPECT_FALSE (LedLadder::updateLedBrightness (0.0f, thresholds, leds, false)) << "steady: nothing to repaint";

    // Falling multiplies by 0.85 per tick: 1 to 0.85 to 0.7225. Once close enough, the value snaps
    // to exactly 0 or 1.
    LedLadder::updateLedBrightness (-100.0f, thresholds, leds, false);
    EXPECT_NEAR (leds[0], 0.85f, 1.0e-6f);
    LedLadder::updateLedBrightness (-100.0f, thresholds, leds, false);
    EXPECT_NEAR (leds[0], 0.7225f, 1.0e-6f);

    for (int i = 0; i < 60; ++i)
        LedLadder::updateLedBrightness (-100.0f, thresholds, leds, false);

    EXPECT_EQ (leds[0], 0.0f);
}

TEST_F (LedMeters, LevelJumpsUpAndFallsOneAndAFifthDbPerTick)
{
    VULedBar meter (readings);
    readings.publishLevels (-10.0f, -20.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getLevelLeftDb(), -10.0f);
    EXPECT_EQ (meter.getLevelRightDb(), -20.0f);

    for (int tick = 1; tick <= 30; ++tick)
    {
        readings.publishLevels (-40.0f, -40.0f);
        meter.timerCallback();
        EXPECT_NEAR (meter.getLevelLeftDb(), std::max (-10.0f - 1.3125f * (float) tick, -40.0f), 1.0e-4f);
    }

    readings.publishLevels (-3.0f, -3.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getLevelLeftDb(), -3.0f);
}

// Deeper reduction shows at once, and recovery is 0.6 dB per tick: -12 + 0.6 × 20 reaches 0 at
// tick 20, then stays at 0 through tick 25.
TEST_F (LedMeters, ReductionShowsAtOnceAndRecoversSixTenthsDbPerTick)
{
    GRLedBar meter (readings);
    readings.publishReductions (-12.0f, -3.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getLevelLeftDb(), -12.0f);
    EXPECT_EQ (meter.getLevelRightDb(), -3.0f);

    for (int tick = 1; tick <= 25; ++tick)
    {
        readings.publishReductions (0.0f, 0.0f);
        meter.timerCallback();
        EXPECT_NEAR (meter.getLevelLeftDb(), std::min (-12.0f + 0.6f * (float) tick, 0.0f), 1.0e-4f);
    }
}

// Ticks with no new block keep the last reading for five ticks. From the sixth tick the reading
// counts as silence, so the level falls and the reduction recovers at their usual rates. A new
// block resets the count.
TEST_F (LedMeters, ReadingsThatStopMovingTurnIntoSilenceAfterFiveTicks)
{
    VULedBar level (readings);
    GRLedBar reduction (readings);
    readings.publishLevels (-10.0f, -10.0f);
    readings.publishReductions (-12.0f, -12.0f);
    level.timerCallback();
    reduction.timerCallback();

    for (int tick = 1; tick <= 5; ++tick) // no new block, yet still the last readings
    {
        level.timerCallback();
        reduction.timerCallback();
        EXPECT_EQ (level.getLevelLeftDb(), -10.0f) << "tick " << tick;
        EXPECT_EQ (reduction.getLevelLeftDb(), -12.0f) << "tick " << tick;
    }

    for (int tick = 1; tick <= 3; ++tick) // from the sixth: silence, approached at the meters' own rates
    {
        level.timerCallback();
        reduction.timerCallback();
        EXPECT_NEAR (level.getLevelLeftDb(), -10.0f - 1.3125f * (float) tick, 1.0e-4f);
        EXPECT_NEAR (level.getLevelRightDb(), -10.0f - 1.3125f * (float) tick, 1.0e-4f);
        EXPECT_NEAR (reduction.getLevelLeftDb(), -12.0f + 0.6f * (float) tick, 1.0e-4f);
    }

    // The first new block counts again at once.
    readings.publishLevels (-2.0f, -2.0f);
    level.timerCallback();
    EXPECT_EQ (level.getLevelLeftDb(), -2.0f);

    for (int tick = 1; tick <= 5; ++tick)
        level.timerCallback();

    EXPECT_EQ (level.getLevelLeftDb(), -2.0f) << "the count started over";
}

// With one channel, the right column copies the left: the -60 dB published for the right is
// ignored.
TEST_F (LedMeters, AMonoLayoutRepeatsTheLeftColumn)
{
    readings.channels = 1;
    VULedBar level (readings);
    settleLevel (level, -12.0f, -60.0f);
    EXPECT_EQ (level.getLevelRightDb(), -12.0f);
    EXPECT_EQ (level.getLedRight(), level.getLedLeft());

    GRLedBar reduction (readings);
    settleReduction (reduction, -6.0f, 0.0f);
    EXPECT_EQ (reduction.getLevelRightDb(), -6.0f);
}

// NaN and +inf are read as silence, so each meter only falls one step from -6 dB instead of
// jumping.
TEST_F (LedMeters, NonFiniteLevelsReadAsSilence)
{
    VULedBar meter (readings);
    settleLevel (meter, -6.0f, -6.0f);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    readings.publishLevels (nan, inf);
    meter.timerCallback();
    EXPECT_NEAR (meter.getLevelLeftDb(), -6.0f - 1.3125f, 1.0e-4f);
    EXPECT_NEAR (meter.getLevelRightDb(), -6.0f - 1.3125f, 1.0e-4f) << "+inf counts as silence too, not as a peak";
}

TEST_F (LedMeters, TallMetersKeepFullSizeLedsCentredAndStackEachWay)
{
    VULedBar level (readings);
    GRLedBar reduction (readings);
    level.setSize (48, 400);
    reduction.setSize (48, 400);
    settleLevel (level, -65.0f, -65.0f);       // only LED 0 lit: the bottom one
    settleReduction (reduction, -0.5f, -0.5f); // only LED 0 lit: the top one

    // 400 px: 17 px LEDs, 1.5 px gaps, the 276 px ladder starting 62 px down; the left column's centre at x 14.7.
    const auto levelImage = level.createComponentSnapshot (level.getLocalBounds());
    const auto reductionImage = reduction.createComponentSnapshot (reduction.getLocalBounds());
    // Fifteen 17 px LEDs with 14 gaps of 1.5 px make 276 px, spanning y 62 to 338. So y 70 lies in
    // the top LED (62–79), y 330 in the bottom one (321–338), and rows 55 and 345 are outside the
    // ladder.
    const int topCentre = 70, bottomCentre = 330, x = 14;

    EXPECT_EQ (levelImage.getPixelAt (x, 55).getAlpha(), 0) << "nothing above the ladder";
    EXPECT_EQ (levelImage.getPixelAt (x, 345).getAlpha(), 0) << "nothing below it";
    EXPECT_EQ (levelImage.getPixelAt (x, bottomCentre), Palette::warmWhite);
    const auto unlit = levelImage.getPixelAt (x, topCentre); // grey at 0xe6, give or take premultiplied rounding
    EXPECT_NEAR (unlit.getAlpha(), 0xe6, 1);
    EXPECT_NEAR (unlit.getRed(), 0x4c, 1);
    EXPECT_EQ (reductionImage.getPixelAt (x, topCentre), Palette::deepTeal);
    EXPECT_NE (reductionImage.getPixelAt (x, bottomCentre), Palette::deepTeal);
}

TEST_F (LedMeters, SnapshotsAtSeveralLevels)
{
    // Each level meter's right channel is 4 dB below its left, and each reduction meter's right
    // channel is 80 % of its left. Level meters form the top row at y 16, and reduction meters the
    // row at y 312.
    const float levels[] = { -100.0f, -47.5f, -20.0f, -8.0f, -0.2f };
    const float reductions[] = { 0.0f, -1.5f, -5.0f, -13.0f, -30.0f };
    const int meterWidth = 48, meterHeight = 272, pitch = 64;
    juce::Image image (juce::Image::ARGB, pitch * 5 + 16, 2 * (meterHeight + 24) + 8, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (
        juce::Colour (0xff2b3138), 0.0f, 0.0f, juce::Colour (0xff14171b), 0.0f, (float) image.getHeight(), false));
    g.fillAll();

    for (int i = 0; i < 5; ++i)
    {
        VULedBar level (readings);
        level.setSize (meterWidth, meterHeight);
        settleLevel (level, levels[i], levels[i] - 4.0f);
        g.drawImageAt (level.createComponentSnapshot (level.getLocalBounds()), 16 + i * pitch, 16);

        GRLedBar reduction (readings);
        reduction.setSize (meterWidth, meterHeight);
        settleReduction (reduction, reductions[i], reductions[i] * 0.8f);
        g.drawImageAt (
            reduction.createComponentSnapshot (reduction.getLocalBounds()), 16 + i * pitch, meterHeight + 40);
    }

    EXPECT_TRUE (lumo::test::saveSnapshot (image, "meters-level-and-reduction"));
}

TEST_F (LedMeters, SnapshotInTheirPlacesOnTheWindowBackground)
{
    // ASSERT, because nothing below can be drawn without the background.
    const auto background = loadEmbeddedImage ("LUMO_BG_png");
    ASSERT_TRUE (background.isValid());

    // The right end of the window, where the meters sit: gain reduction at x 648, level at x 728, both 48 x 272.
    juce::Image image (juce::Image::ARGB, 832, 480, true);
    juce::Graphics g (image);
    // The background is drawn at half scale. The meters are placed at window positions, and the
    // saved crop (x 416–832, y 64–480) covers both.
    g.drawImageTransformed (background, juce::AffineTransform::scale (0.5f));

    GRLedBar reduction (readings);
    VULedBar level (readings);
    reduction.setSize (48, 272);
    level.setSize (48, 272);
    settleReduction (reduction, -7.0f, -5.5f);
    settleLevel (level, -9.0f, -11.0f);
    g.drawImageAt (reduction.createComponentSnapshot (reduction.getLocalBounds()), 648, 128);
    g.drawImageAt (level.createComponentSnapshot (level.getLocalBounds()), 728, 128);

    EXPECT_TRUE (lumo::test::saveSnapshot (image.getClippedImage ({ 416, 64, 416, 416 }), "meters-on-window"));
}
