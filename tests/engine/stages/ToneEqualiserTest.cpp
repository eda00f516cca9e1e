/*
 * Measures the tone equaliser's three shelf controls as steady-state gain at one frequency, and
 * checks how a setting change travels between filter banks. update is the per-block entry: a
 * change starts a crossfade from the old bank to a newly designed one, and a change arriving
 * mid-fade waits, overwritten by any later one. advance steps the fade one sample, and the fade
 * must not make the signal jump.
 */
#include "engine/stages/ToneEqualiser.h"

#include "tests/engine/stages/StageProbe.h"

#include <gtest/gtest.h>

using namespace lumo::test;

namespace
{
constexpr double rate = 48000.0;

// A setting of the three controls in dB, the frequency to measure at, and the gain expected there
// within a tolerance.
struct ToneCase
{
    const char* name;
    float tilt, clarity, depth;
    double frequencyHz, expectedDb, toleranceDb;
};

// advance runs before each sample, so a measurement moves any crossfade along one sample at a
// time; the lambda holds tone by reference, so tone must outlive it.
SampleFunction toneStage (ToneEqualiser& tone)
{
    return [&tone] (float x) {
        tone.advance();
        return tone.processSample (0, x);
    };
}
} // namespace

TEST (ToneEqualiser, ShelvesLiftAndCutTheirEndsOfTheSpectrum)
{
    const ToneCase cases[] = {
        { "flat, low", 0.0f, 0.0f, 0.0f, 50.0, 0.0, 1.0e-3 },
        { "flat, high", 0.0f, 0.0f, 0.0f, 12000.0, 0.0, 1.0e-3 },
        { "depth lifts the lows", 0.0f, 0.0f, 6.0f, 20.0, 6.0, 0.2 },
        { "depth leaves the highs", 0.0f, 0.0f, 6.0f, 5000.0, 0.0, 0.05 },
        { "depth cut", 0.0f, 0.0f, -6.0f, 20.0, -6.0, 0.2 },
        { "clarity lifts the highs", 0.0f, 6.0f, 0.0f, 20000.0, 6.0, 0.5 },
        { "clarity leaves the lows", 0.0f, 6.0f, 0.0f, 50.0, 0.0, 0.05 },
        { "tilt lowers the lows by half", 6.0f, 0.0f, 0.0f, 20.0, -3.0, 0.2 },
        { "tilt raises the highs by half", 6.0f, 0.0f, 0.0f, 15000.0, 3.0, 0.2 },
        { "negative tilt", -6.0f, 0.0f, 0.0f, 15000.0, -3.0, 0.2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ToneEqualiser tone;
        tone.prepare (rate);
        tone.resetBanks (c.tilt, c.clarity, c.depth);
        EXPECT_NEAR (gainAtDb (toneStage (tone), c.frequencyHz, rate), c.expectedDb, c.toleranceDb);
    }
}

TEST (ToneEqualiser, ASettingChangeCrossfadesToTheNewBank)
{
    ToneEqualiser tone;
    tone.prepare (rate);
    tone.resetBanks (0.0f, 0.0f, 0.0f);
    tone.update (0.0f, 0.0f, 0.0f); // the first block designs once, to an identical bank
    EXPECT_TRUE (tone.isCrossfading());
    for (int i = 0; i < 1200; ++i) // 25 ms
        tone.advance();
    EXPECT_FALSE (tone.isCrossfading());

    tone.update (0.0f, 0.0f, 1.0e-7f); // below the change threshold
    EXPECT_FALSE (tone.isCrossfading());

    tone.update (0.0f, 0.0f, 6.0f);
    EXPECT_TRUE (tone.isCrossfading());
    // gainAtDb settles for 0.2 s before it measures, far past the 25 ms fade, so this reads the
    // new bank alone.
    EXPECT_NEAR (gainAtDb (toneStage (tone), 20.0, rate), 6.0, 0.2);
}

TEST (ToneEqualiser, ChangesDuringACrossfadeWaitAndOnlyTheLatestIsUsed)
{
    ToneEqualiser tone;
    tone.prepare (rate);
    tone.resetBanks (0.0f, 0.0f, 0.0f);
    tone.update (0.0f, 0.0f, 6.0f);
    // 100 samples into a 1200-sample fade, so both of the next updates arrive while it is still
    // running.
    for (int i = 0; i < 100; ++i)
        tone.advance();
    tone.update (0.0f, 0.0f, -3.0f); // waits
    tone.update (0.0f, 0.0f, -6.0f); // replaces the waiting one
    // 100 + 1100 = 1200 samples end the first fade; advance alone never starts the waiting change,
    // as the +6 dB reading below shows.
    for (int i = 0; i < 1100; ++i)
        tone.advance();
    ASSERT_FALSE (tone.isCrossfading());
    EXPECT_NEAR (gainAtDb (toneStage (tone), 20.0, rate, 0.1f), 6.0, 0.2); // the first fade has ended alone

    tone.update (0.0f, 0.0f, -6.0f); // the next block starts the waiting change
    EXPECT_TRUE (tone.isCrossfading());
    EXPECT_NEAR (gainAtDb (toneStage (tone), 20.0, rate), -6.0, 0.2);
}

TEST (ToneEqualiser, CrossfadeIsSmooth)
{
    // a steady sine through a change of depth: no sample jumps by more than the sine itself moves
    ToneEqualiser tone;
    tone.prepare (rate);
    tone.resetBanks (0.0f, 0.0f, 0.0f);
    const auto in = sineSamples (100.0, rate, 9600, 0.5f);
    auto previous = 0.0f, largestStep = 0.0f;
    for (int i = 0; i < (int) in.size(); ++i)
    {
        // The change comes 100 ms in, with the sine long steady, so any step it causes stands out
        // against the sine's own movement.
        if (i == 4800)
            tone.update (0.0f, 0.0f, 12.0f);
        tone.advance();
        const auto y = tone.processSample (0, in[(size_t) i]);
        if (i > 0)
            largestStep = std::max (largestStep, std::abs (y - previous));
        previous = y;
    }
    EXPECT_LT (largestStep, 0.05f); // a 100 Hz sine of 0.5 moves at most 0.0065 per sample; x4 after +12 dB
}
