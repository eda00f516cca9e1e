#include "engine/stages/OutputFilters.h"

#include "tests/engine/stages/StageProbe.h"

#include <gtest/gtest.h>

using namespace lumo::test;

namespace
{
SampleFunction filterStage (OutputFilters& filters)
{
    return [&filters] (float x) {
        filters.advance();
        return filters.processSample (0, x);
    };
}

double responseDb (float hpf, float lpf, double frequencyHz, double rate = 48000.0)
{
    OutputFilters filters;
    filters.prepare (rate);
    filters.snap (hpf, lpf);
    filters.resetFilters();
    return gainAtDb (filterStage (filters), frequencyHz, rate);
}

struct ResponseCase
{
    const char* name;
    float hpf, lpf;
    double frequencyHz, expectedDb, toleranceDb;
};
} // namespace

TEST (OutputFilters, ResponseAtAndAroundTheCutoffs)
{
    const ResponseCase cases[] = {
        { "high-pass at its cut-off", 100.0f, 20001.0f, 100.0, -3.01, 0.05 },
        { "high-pass two octaves below", 100.0f, 20001.0f, 25.0, -24.1, 0.3 },
        { "high-pass passband", 100.0f, 20001.0f, 2000.0, 0.0, 0.02 },
        { "low-pass at its cut-off", 0.0f, 5000.0f, 5000.0, -3.01, 0.05 },
        { "low-pass an octave above", 0.0f, 5000.0f, 10000.0, -14.3, 0.2 }, // steeper than analogue near Nyquist
        { "low-pass passband", 0.0f, 5000.0f, 200.0, 0.0, 0.02 },
        { "both, in between", 100.0f, 5000.0f, 700.0, 0.0, 0.1 },
        { "both off", 0.0f, 20001.0f, 20.0, 0.0, 1.0e-6 },
        { "9.4 Hz counts as off", 9.4f, 20001.0f, 10.0, 0.0, 1.0e-6 },
        { "9.5 Hz is on at 10 Hz", 9.5f, 20001.0f, 10.0, -3.01, 0.05 },
        { "less than half a hertz above 20000 is on", 0.0f, 20000.4f, 20000.0, -3.01, 0.1 },
        { "half a hertz above 20000 is off", 0.0f, 20000.5f, 20000.0, 0.0, 1.0e-6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (responseDb (c.hpf, c.lpf, c.frequencyHz), c.expectedDb, c.toleranceDb);
    }
}

TEST (OutputFilters, CutoffsStayBelowNyquistAtLowSampleRates)
{
    OutputFilters filters;
    filters.prepare (32000.0);
    filters.snap (20000.0f, 20000.0f);
    filters.resetFilters();
    EXPECT_FLOAT_EQ (filters.getLowPassCutoff(), 15680.0f);
    EXPECT_FLOAT_EQ (filters.getHighPassCutoff(), 15680.0f);

    // a high-pass set above half the rate stays stable: finite output, not louder than its input
    const auto out = renderSine (filterStage (filters), 1000.0, 32000.0, 0.5f, 1.0);
    for (const auto y : out)
        ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 1.0f);
}

TEST (OutputFilters, SwitchingAFilterOffFadesItOutAtItsLastCutoff)
{
    OutputFilters filters;
    filters.prepare (48000.0);
    filters.snap (200.0f, 20001.0f);
    filters.resetFilters();
    const auto in = sineSamples (30.0, 48000.0, 48000, 0.5f);
    std::vector<float> out;
    for (int i = 0; i < (int) in.size(); ++i)
    {
        if (i == 24000)
            filters.setBlockTarget (0.0f, 20001.0f); // off
        filters.advance();
        out.push_back (filters.processSample (0, in[(size_t) i]));
    }
    EXPECT_FLOAT_EQ (filters.getHighPassCutoff(), 200.0f); // the cut-off stays while it fades
    const auto peakIn = [&out] (int from, int to) {
        auto peak = 0.0f;
        for (int i = from; i < to; ++i)
            peak = std::max (peak, std::abs (out[(size_t) i]));
        return peak;
    };
    EXPECT_LT (peakIn (20000, 24000), 0.05f);                 // filtered hard
    EXPECT_GT (peakIn (24000 + 1920, 48000), 0.49f);           // 40 ms later the sine is back
    for (int i = 24000; i < 24000 + 1920; ++i)
        ASSERT_LT (std::abs (out[(size_t) i] - out[(size_t) i - 1]), 0.01f); // no click
}

TEST (OutputFilters, AFilterSwitchedOnAgainFadesInFromSilenceAndCatchesUp)
{
    // off and faded out, the high-pass stands still; switched on again it starts from a cleared state, so it
    // neither clicks nor replays the past, and soon sounds as one that never stopped
    OutputFilters resting, running;
    for (auto* filters : { &resting, &running })
    {
        filters->prepare (48000.0);
        filters->snap (120.0f, 20001.0f);
        filters->resetFilters();
    }
    const auto in = sineSamples (90.0, 48000.0, 48000, 0.5f);
    std::vector<float> out, reference;
    for (int i = 0; i < (int) in.size(); ++i)
    {
        if (i == 4800)
            resting.setBlockTarget (0.0f, 20001.0f); // off: fades out over 40 ms, then rests
        if (i == 24000)
            resting.setBlockTarget (120.0f, 20001.0f); // on again
        resting.advance();
        out.push_back (resting.processSample (0, in[(size_t) i]));
        running.advance();
        reference.push_back (running.processSample (0, in[(size_t) i]));
    }
    for (int i = 24000 - 2400; i < 24000; ++i)
        ASSERT_EQ (out[(size_t) i], in[(size_t) i]); // off and rested: the signal passes as it is
    for (int i = 24000; i < 24000 + 1920; ++i)
        ASSERT_LT (std::abs (out[(size_t) i] - out[(size_t) i - 1]), 0.02f); // no click while it fades in
    for (int i = 24000 + 9600; i < (int) out.size(); ++i)
        ASSERT_NEAR (out[(size_t) i], reference[(size_t) i], 1.0e-4f); // 200 ms on, as if it had never stopped
}

TEST (OutputFilters, CutoffMovesWithoutAJump)
{
    OutputFilters filters;
    filters.prepare (48000.0);
    filters.snap (0.0f, 1000.0f);
    filters.resetFilters();
    filters.setBlockTarget (0.0f, 8000.0f);
    auto previous = filters.getLowPassCutoff();
    for (int i = 0; i < 1200; ++i)
    {
        filters.advance();
        ASSERT_LT (filters.getLowPassCutoff() - previous, 10.0f);
        previous = filters.getLowPassCutoff();
    }
    EXPECT_FLOAT_EQ (previous, 8000.0f); // 25 ms
}
