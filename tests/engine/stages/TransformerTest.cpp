/*
 * Tests the transformer's static shaping curve and, on sines, its input and output stages. A rig
 * prepares one transformer at 48 kHz, gives it the shape mix and output weights of a type,
 * switches it on or off, and wraps either stage as a per-sample function. That function advances
 * with a fixed drive and passes the sample through untouched while the stage is not active.
 */
#include "engine/stages/Transformer.h"
#include "engine/stages/TypeCharacter.h"

#include "tests/engine/stages/StageProbe.h"

#include <gtest/gtest.h>

using namespace lumo::test;

namespace
{
constexpr double rate = 48000.0;

struct TransformerRig
{
    explicit TransformerRig (bool isOn, float drive = 0.0f, int type = 0) : driveValue (drive)
    {
        transformer.prepare (rate);
        // The type's character supplies the two weights the transformer takes; type 0 unless a
        // test chooses another.
        const auto w = typeCharacterWeights (type);
        transformer.setTypeWeights (w.transformerShapeMix, w.transformerOutput);
        transformer.snap (isOn);
    }

    SampleFunction input()
    {
        // Captures this, so the rig must stay in place while the function is in use; both
        // functions advance the same transformer.
        return [this] (float x) {
            transformer.advance (driveValue);
            return transformer.isActive() ? transformer.processInput (x, 1.0f) : x;
        };
    }

    SampleFunction output()
    {
        return [this] (float x) {
            transformer.advance (driveValue);
            return transformer.isActive() ? transformer.processOutput (x) : x;
        };
    }

    float driveValue;
    Transformer transformer;
};
} // namespace

TEST (Transformer, ShapeIsZeroAtZeroAndNeverLargerThanItsInput)
{
    EXPECT_EQ (Transformer::transformerShape (0.0f, 1.0f), 0.0f);
    // 0.5 comes out as 0.49579, about 0.84 % softer.
    EXPECT_NEAR (Transformer::transformerShape (0.5f, 1.0f), 0.49579f, 1.0e-5f);
    for (const auto x : { -3.0f, -1.0f, -0.25f, 0.001f, 0.7f, 2.0f, 10.0f })
    {
        SCOPED_TRACE (x);
        EXPECT_LE (std::abs (Transformer::transformerShape (x, 1.0f)), std::abs (x) + 1.0e-6f);
    }
}

TEST (Transformer, AddsMostlyEvenHarmonicsToASine)
{
    TransformerRig on (true);
    const auto second = harmonicDb (on.input(), 1000.0, rate, 0.5f, 2);
    // Runs on the same transformer after the second harmonic's measurement, so its state carries
    // on from there.
    const auto third = harmonicDb (on.input(), 1000.0, rate, 0.5f, 3);
    EXPECT_GT (second, -55.0);
    EXPECT_LT (second, -35.0);
    // A second harmonic above the third points to an asymmetric curve.
    EXPECT_GT (second, third);

    TransformerRig off (false);
    EXPECT_LT (harmonicDb (off.input(), 1000.0, rate, 0.5f, 2), -120.0);
}

TEST (Transformer, OutputStageAddsItsTrimToQuietSignals)
{
    // type 0, no drive: +0.7 dB less 0.3 dB per unit of clip depth (0.159), a hair less for the clip's slope
    TransformerRig on (true, 0.0f, 0);
    EXPECT_NEAR (gainAtDb (on.output(), 1000.0, rate, 0.001f), 0.652, 0.03);

    // more drive deepens the clip, so the trim takes back more
    TransformerRig driven (true, 1.0f, 0);
    EXPECT_LT (gainAtDb (driven.output(), 1000.0, rate, 0.001f), 0.652 - 0.1);
}

TEST (Transformer, OutputStageSoftensLoudPeaks)
{
    TransformerRig on (true, 1.0f, 0);
    const auto out = renderSine (on.output(), 1000.0, rate, 1.0f);
    const auto peak = *std::max_element (out.begin(), out.end());
    // 10^(0.7/20) is about 1.084, the trim's gain, so the peak of a full-scale sine must stay
    // below about 0.867.
    EXPECT_LT (peak, 1.0f * std::pow (10.0f, 0.7f / 20.0f) * 0.8f);
    EXPECT_GT (harmonicDb (on.output(), 1000.0, rate, 1.0f, 3), -40.0);
}
