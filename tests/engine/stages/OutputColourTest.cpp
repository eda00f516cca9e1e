/*
 * Tests the output colour stage piece by piece: its four wavetables, the phase-accumulator
 * oscillator that reads them with interpolation, the drive curve near zero, and, through a
 * default-constructed stage, that the whole colour barely changes a 1 kHz sine's level or third
 * harmonic.
 */
#include "engine/stages/OutputColour.h"

#include "tests/engine/stages/StageProbe.h"

#include <gtest/gtest.h>

using namespace lumo::test;

TEST (OutputColour, WavetablesAreSmoothZeroMeanAndScaledToTheirCrest)
{
    for (int t = 0; t < 4; ++t)
    {
        SCOPED_TRACE (t);
        const auto& table = OutputColour::getTable (t);
        const auto [lowest, highest] = std::minmax_element (table.begin(), table.end());
        EXPECT_EQ (*highest, 1.0f);
        EXPECT_GT (*lowest, -0.88f);
        EXPECT_LT (*lowest, -0.78f);

        std::vector<float> wave (table.begin(), table.end());
        auto total = 0.0, low = 0.0, mean = 0.0;
        for (const auto v : wave)
        {
            total += (double) v * v;
            mean += v;
        }
        // With tableSize as the rate, harmonic h is h cycles per table, and half its squared
        // amplitude is that sine's share of the mean square.
        for (int h = 1; h <= 10; ++h)
            low += std::pow (componentAmplitude (wave, h, OutputColour::tableSize), 2.0) / 2.0;
        EXPECT_NEAR (mean / OutputColour::tableSize, 0.0, 1.0e-6);
        EXPECT_GT (low / (total / OutputColour::tableSize), 0.999); // nearly all energy in harmonics 1 to 10
    }
}

TEST (OutputColour, OscillatorInterpolatesAndWrapsAround)
{
    // 2^32 - 100 plus a step of 100 wraps to exactly 0 and must read entry 0, so the oscillator
    // steps before it reads.
    std::uint32_t phase = 0xFFFFFFFFu - 99u;
    const auto& table = OutputColour::getTable (1);
    EXPECT_NEAR (OutputColour::wavetableLfo (phase, 100u, 1), table[0], 1.0e-6f); // wrapped to 0
    EXPECT_EQ (phase, 0u);
    phase = (5u << 21) - (1u << 20);
    // Entry n sits at phase n << 21: stepping half an entry from 4.5 lands on entry 5, and the
    // next call lands on 5.5.
    EXPECT_NEAR (OutputColour::wavetableLfo (phase, 1u << 20, 1), table[5], 1.0e-6f);
    const auto half = OutputColour::wavetableLfo (phase, 1u << 20, 1);
    EXPECT_NEAR (half, 0.5f * (table[5] + table[6]), 1.0e-6f);
}

TEST (OutputColour, CurvePassesSmallSignalsAtUnitySlopeWithNoOffset)
{
    for (const auto k : { 1.0045f, 1.008f, 1.012f })
    {
        SCOPED_TRACE (k);
        // Zero at k = 1.008, moving 0.0012 per 0.004 of k, so the three cases give a negative,
        // zero and positive bias.
        const auto bias = 0.0012f * (k - 1.008f) / 0.004f;
        EXPECT_NEAR (OutputColour::driveCurve (0.0f, k, bias, 1.0f), 0.0f, 1.0e-7f);
        EXPECT_NEAR (OutputColour::driveCurve (1.0e-3f, k, bias, 1.0f), 1.0e-3f, 1.0e-6f);
    }
}

TEST (OutputColour, ColourIsFaint)
{
    OutputColour colour;
    const auto stage = [&colour] (float x) { return colour.processSample (0, x); };
    EXPECT_NEAR (gainAtDb (stage, 1000.0, 48000.0, 0.5f), 0.0, 0.05);
    EXPECT_LT (harmonicDb (stage, 1000.0, 48000.0, 0.5f, 3), -50.0);
}
