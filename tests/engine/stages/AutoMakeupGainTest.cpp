/*
 * Tests the automatic makeup gain, fed steady DC blocks together with a per-block reduction sum.
 * The tests check that the gain settles on a target set by the threshold, plus 0.5 dB while the
 * input gain is untouched. They also check the input-gain compensation, which each channel takes
 * from its own reduction in dual mono. Further tests cover the fall back to unity when switched
 * off, a faster movement after a settings change, and the published debug text.
 */
#include "engine/stages/AutoMakeupGain.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Builds the block with the default settings and only the switch changed.
AutoGainBlock defaults (bool isOn = true)
{
    AutoGainBlock b; // type 0, hard knee, peak detector, 100 ms, -18 dB
    b.isAutoGainOn = isOn;
    return b;
}

/** Runs blocks of a steady DC of 0.1 (left) and 0.2 (right); returns the gains applied at the end. */
std::array<float, 2> settle (AutoMakeupGain& gain, AutoGainBlock block, double seconds, double reductionDb = 0.0,
                             bool isStereo = true)
{
    // Each block is refilled with DC, so the last sample divided by its level is the gain applied
    // at the end.
    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    // The sums are totals over a block, so reductionDb × blockSize gives an average of reductionDb
    // per sample. For example, 10 dB gives 5120.
    block.reductionSumLeft = block.reductionSumRight = block.reductionSumMax = reductionDb * blockSize;
    // For example, 3 s gives 3 × 48000 / 512 = 281 whole blocks.
    for (int b = 0; b < (int) (seconds * rate / blockSize); ++b)
    {
        std::fill (left.begin(), left.end(), 0.1f);
        std::fill (right.begin(), right.end(), 0.2f);
        gain.processBlock (channels, isStereo ? 2 : 1, isStereo, blockSize, block);
    }
    return { left.back() / 0.1f, right.back() / 0.2f };
}

float dbOf (float gain)
{
    return 20.0f * std::log10 (gain);
}
} // namespace

TEST (AutoMakeupGain, DefaultsSettleOnTheThresholdMakeupPlusTheUntouchedInputBonus)
{
    AutoMakeupGain gain;
    gain.prepare (rate, true);
    const auto block = defaults();
    EXPECT_NEAR (AutoMakeupGain::correctionFactor (block), 0.9447f, 1.0e-4f);

    const auto applied = settle (gain, block, 3.0);
    // A target of 1.4952 is the 3.494 dB of makeup for a -18 dB threshold.
    EXPECT_NEAR (gain.getTarget (0), 1.4952f, 1.0e-3f);
    // The factor 1.0593 is 10^(0.5 / 20), the 0.5 dB bonus given while the input gain is
    // untouched.
    EXPECT_NEAR (applied[0], 1.4952f * 1.0593f, 2.0e-3f);
    EXPECT_EQ (applied[0], applied[1]); // linked: one shared gain
}

TEST (AutoMakeupGain, MakeupFollowsTheThreshold)
{
    struct Case
    {
        float thresholdDb, expectedDb;
    };
    const Case cases[] = {
        { -18.0f, 3.494f },
        { -40.0f, 9.31f },
        { -2.0f, 0.081f }, // the soft toe below 0.75 dB
        { 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.thresholdDb);
        auto block = defaults();
        block.thresholdDb = c.thresholdDb;
        AutoMakeupGain gain;
        gain.prepare (rate, true);
        const auto applied = settle (gain, block, 4.0);
        EXPECT_NEAR (dbOf (applied[0]), c.expectedDb + 0.5f, 0.01f); // +0.5 dB while the input gain is untouched
    }
}

TEST (AutoMakeupGain, CompensatesTheInputGain)
{
    struct Case
    {
        const char* name;
        float inputGainDb;
        double averageReductionDb;
        float expectedCompDb;
    };
    // A raised input gain is taken back fully under little reduction, but only 2.1 dB of 6 dB (35
    // %) under 10 dB of average reduction. A lowered input gain is always given back in full.
    const Case cases[] = {
        { "raised, little reduction: all of it back", 6.0f, 0.1, -6.0f },
        { "raised, heavy reduction: at least 35 % back", 6.0f, 10.0, -2.1f },
        { "lowered: all of it back whatever the reduction", -6.0f, 10.0, 6.0f },
        { "lowered, no reduction", -6.0f, 0.0, 6.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto block = defaults();
        block.inputGainDb = c.inputGainDb;
        AutoMakeupGain gain;
        gain.prepare (rate, true);
        const auto applied = settle (gain, block, 6.0, c.averageReductionDb);
        EXPECT_NEAR (gain.getInputCompDb (0), c.expectedCompDb, 0.02f);
        EXPECT_NEAR (dbOf (applied[0]), 3.494f + c.expectedCompDb, 0.03f); // no bonus with a moved input gain
    }
}

// The reduction sums differ by channel: the left has none and the right averages 10 dB. In dual
// mono each channel's compensation follows its own sum.
TEST (AutoMakeupGain, DualMonoCompensatesEachChannelFromItsOwnReduction)
{
    auto block = defaults();
    block.inputGainDb = 6.0f;
    block.isDualMono = true;
    block.reductionSumLeft = 0.0;
    block.reductionSumRight = 10.0 * blockSize;
    block.reductionSumMax = 10.0 * blockSize;

    AutoMakeupGain gain;
    gain.prepare (rate, true);
    // Silent input is enough here, as only the compensation state is read.
    std::vector<float> left (blockSize, 0.0f), right (blockSize, 0.0f);
    float* channels[] = { left.data(), right.data() };
    for (int b = 0; b < (int) (6.0 * rate / blockSize); ++b)
        gain.processBlock (channels, 2, true, blockSize, block);
    EXPECT_NEAR (gain.getInputCompDb (0), -6.0f, 0.02f);
    EXPECT_NEAR (gain.getInputCompDb (1), -2.1f, 0.02f);
}

TEST (AutoMakeupGain, SwitchedOffItReturnsToUnityAndThenLeavesTheAudioAlone)
{
    AutoMakeupGain gain;
    gain.prepare (rate, true);
    settle (gain, defaults (true), 2.0);

    // After 0.1 s switched off, the gain has fallen only part of the way back towards unity.
    const auto soon = settle (gain, defaults (false), 0.1);
    EXPECT_GT (soon[0], 1.05f); // the 0.3 s fall, not a jump
    settle (gain, defaults (false), 6.0);

    std::vector<float> left (blockSize), right (blockSize);
    for (int i = 0; i < blockSize; ++i)
        left[(size_t) i] = right[(size_t) i] = 0.001f * (float) i - 0.2f;
    const auto original = left;
    float* channels[] = { left.data(), right.data() };
    gain.processBlock (channels, 2, true, blockSize, defaults (false));
    EXPECT_EQ (left, original);
    EXPECT_EQ (right, original);
}

TEST (AutoMakeupGain, ASettingsChangeMovesTheGainFasterForAWhile)
{
    AutoMakeupGain gain;
    gain.prepare (rate, true);
    settle (gain, defaults(), 3.0);
    EXPECT_EQ (gain.getFastHold(), 0);

    auto low = defaults();
    low.thresholdDb = -40.0f;
    const auto start = gain.getGain (0);
    // Three blocks of 512 samples, 1536 samples in all, are about 32 ms at 48 kHz.
    settle (gain, low, 3.0 * blockSize / rate); // three blocks, about 32 ms
    // The fraction of the way from the old gain to the new target covered in those blocks.
    const auto covered = (gain.getGain (0) - start) / (gain.getTarget (0) - start);
    // with the 90 ms rise only about 30 % of the way would be covered; the fast hold gives about 60 %
    EXPECT_GT (covered, 0.5f);
    EXPECT_LT (covered, 0.7f);
}

TEST (AutoMakeupGain, DiagnosticTextShowsThePublishedState)
{
    AutoMakeupGain gain;
    gain.prepare (rate, false);
    AutoGainReadings readings;
    gain.publish (readings);
    // Before any processing, every gain and target is 1 and the compensation is 0 dB.
    EXPECT_EQ (readings.toDebugText(),
               juce::String ("AG dbg\ngain L/R 1.000 / 1.000\ntarget L/R 1.000 / 1.000\n"
                             "input comp L/R 0.00 / 0.00 dB\nfast 0"));

    auto block = defaults();
    block.inputGainDb = -6.0f;
    settle (gain, block, 4.0);
    gain.publish (readings);
    EXPECT_EQ (readings.toDebugText(),
               juce::String ("AG dbg\ngain L/R 1.495 / 1.495\ntarget L/R 1.495 / 1.495\n"
                             "input comp L/R 6.00 / 6.00 dB\nfast 0"));
}
