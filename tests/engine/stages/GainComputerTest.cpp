/*
 * Tests GainComputer's static curve through computeGain, which takes a linear envelope, a
 * threshold in dB, a type and a knee hardness, and returns a linear gain. The tests convert into
 * and out of dB around it. Cases cover each type above, at and below the threshold, silence,
 * reduction that never shrinks as level rises, and the per-type threshold offset seen through
 * advance.
 */
#include "engine/stages/GainComputer.h"

#include <gtest/gtest.h>

namespace
{
float toDb (float gain) { return 20.0f * std::log10 (gain); }

struct CurveCase
{
    const char* what;
    float envelopeDb, thresholdDb;
    int type;
    float kneeHardness; // 1 hard, 0 full soft
    float expectedDb;
};
} // namespace

TEST (GainComputer, StaticCurveMatchesTheTypesAndKnees)
{
    const CurveCase cases[] = {
        { "type 0, hard, 20 dB over: ratio 6.5, softened", 0.0f, -20.0f, 0, 1.0f, -14.38f },
        { "type 3, hard, 20 dB over: ratio 3.81", 0.0f, -20.0f, 3, 1.0f, -12.57f },
        { "soft knee exactly at the threshold", -18.0f, -18.0f, 0, 0.0f, -0.872f },
        { "hard knee exactly at the threshold", -18.0f, -18.0f, 0, 1.0f, 0.0f },
        { "type 0, 50 dB over: softened, no floor", 10.0f, -40.0f, 0, 1.0f, -35.96f },
        { "well below the threshold", -40.0f, -18.0f, 2, 0.0f, 0.0f },
        { "type 3 up to 8 dB over keeps ratio 2.5", -12.0f, -18.0f, 3, 1.0f, -3.6f * 0.964f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The dB value becomes linear: 0 dB gives 1.0 and -18 dB gives about 0.126.
        const auto envelope = std::pow (10.0f, c.envelopeDb / 20.0f);
        EXPECT_NEAR (
            toDb (GainComputer::computeGain (envelope, c.thresholdDb, c.type, c.kneeHardness)), c.expectedDb, 0.05f);
    }
}

TEST (GainComputer, SilenceGivesUnityGain)
{
    for (int type = 0; type < 4; ++type)
    {
        // EXPECT_EQ requires exactly 1.0, both for a near-silent envelope and for an envelope of
        // exactly zero.
        EXPECT_EQ (GainComputer::computeGain (1.0e-9f, -40.0f, type, 0.0f), 1.0f);
        EXPECT_EQ (GainComputer::computeGain (0.0f, 0.0f, type, 1.0f), 1.0f);
    }
}

TEST (GainComputer, RatioRisesWithOvershootAndGainNeverIncreases)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        auto previousDb = 0.0f;
        for (auto levelDb = -40.0f; levelDb <= 20.0f; levelDb += 0.5f)
        {
            const auto outDb =
                levelDb + toDb (GainComputer::computeGain (std::pow (10.0f, levelDb / 20.0f), -30.0f, type, 0.0f));
            const auto gainDb = outDb - levelDb;
            EXPECT_LE (gainDb, 1.0e-5f);
            // The level rises in 0.5 dB steps from -40 to +20 against a -30 dB threshold, and each
            // step's gain is compared with the step before; the first is compared with 0 dB.
            EXPECT_LE (gainDb, previousDb + 1.0e-4f); // more level never gives less reduction
            previousDb = gainDb;
        }
    }
}

TEST (GainComputer, SecondTypeSitsTwoDecibelsLower)
{
    GainComputer computer;
    computer.prepare (48000.0, -18.0f, false);
    computer.setBlockTarget (-18.0f, false, 1);
    // With the same -18 dB target, advance gives -20 for type 1 and -18 for type 2.
    EXPECT_FLOAT_EQ (computer.advance (0.0f), -20.0f);
    computer.setBlockTarget (-18.0f, false, 2);
    EXPECT_FLOAT_EQ (computer.advance (0.0f), -18.0f);
}
