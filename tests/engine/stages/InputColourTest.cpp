#include "engine/stages/InputColour.h"

#include "tests/engine/stages/StageProbe.h"

#include <gtest/gtest.h>

using namespace lumo::test;

namespace
{
struct ColourCase
{
    int type;
    double frequencyHz, expectedDb;
};

double colourGainDb (int type, double frequencyHz, double sampleRate = 48000.0)
{
    InputColour colour;
    colour.prepare (sampleRate);
    colour.design (type);
    colour.snap (1.0f);
    return gainAtDb (
        [&colour] (float x) {
            colour.advance();
            return colour.processSample (0, x, 1.0f);
        },
        frequencyHz,
        sampleRate);
}
} // namespace

TEST (InputColour, EachTypeHasItsOwnFaintColour)
{
    const ColourCase cases[] = {
        { 0, 1500.0, 0.53 }, { 0, 20.0, 0.0 },   // a wide presence lift
        { 1, 100.0, 0.45 },  { 1, 8000.0, 0.0 }, // a body lift
        { 2, 1000.0, 0.0 },  { 2, 100.0, 0.0 },  // flat
        { 3, 1000.0, 0.0 },  { 3, 10000.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " at " << c.frequencyHz << " Hz");
        EXPECT_NEAR (colourGainDb (c.type, c.frequencyHz), c.expectedDb, 0.03);
    }
}

TEST (InputColour, InputGainRampsToItsTargetAndAppliesTheDriftFactor)
{
    InputColour colour;
    colour.prepare (48000.0);
    colour.design (2); // flat, so the gain alone is seen
    colour.snap (1.0f);
    colour.setBlockTarget (2.0f);

    colour.advance();
    const auto first = colour.processSample (0, 1.0f, 1.0f);
    EXPECT_GT (first, 1.0f);
    EXPECT_LT (first, 1.01f); // a ramp, not a jump

    for (int i = 0; i < 4800; ++i)
        colour.advance();
    EXPECT_NEAR (colour.processSample (1, 0.25f, 1.0f), 0.5f, 1.0e-5f);
    EXPECT_NEAR (colour.processSample (0, 0.25f, 1.001f), 0.5005f, 1.0e-4f);
}

TEST (InputColour, DesignStaysStableAtLowSampleRates)
{
    // at 2 kHz the 1500 Hz design lies above Nyquist; it must still give a finite, bounded output
    EXPECT_LT (std::abs (colourGainDb (0, 100.0, 2000.0)), 3.0);
}
