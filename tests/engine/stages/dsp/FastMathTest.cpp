#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/OnePole.h"
#include "engine/stages/dsp/SimdMath.h"

#include <gtest/gtest.h>

TEST (Decibels, FastConversionTracksTheExactOneOverTheWholeRange)
{
    for (auto db = -150.0f; db <= 40.0f; db += 0.37f)
    {
        const auto gain = std::pow (10.0f, db / 20.0f);
        EXPECT_NEAR (Decibels::fastGainToDb (gain), db, 0.01f) << db;
    }
    EXPECT_NEAR (Decibels::fastGainToDb (0.0f), -400.0f, 0.1f); // zero reads as the 1e-20 floor
}

TEST (Decibels, QuickLogarithmTracksTheExactOneWithoutADivision)
{
    // across octaves and within them, where the mantissa's fit changes sides
    for (auto x = 1.0e-6; x < 1.0e4; x *= 1.0137)
    {
        const auto value = static_cast<float> (x);
        const auto exact = std::log2 (static_cast<double> (value));
        EXPECT_NEAR (Decibels::quickLog2 (value), exact, 2.0e-7 * std::max (1.0, std::abs (exact))) << value;
    }
    EXPECT_EQ (Decibels::quickLog2 (1.0f), 0.0f);
    EXPECT_EQ (Decibels::quickLog2 (0.25f), -2.0f);
}

TEST (Decibels, FastPowerOfTwoTracksTheExactOneAndIsOneAtZero)
{
    // the gain computer's range: no change down to 48 dB of reduction, and the Detail stage's lifts
    for (auto x = -9.0; x <= 2.0; x += 0.00731)
    {
        const auto value = static_cast<float> (x);
        EXPECT_NEAR (Decibels::fastExp2 (value) / std::exp2 (static_cast<double> (value)), 1.0, 3.0e-7) << value;
#if LUMO_STEREO_SSE
        EXPECT_EQ (SimdMath::scalar (SimdMath::fastExp2, value), Decibels::fastExp2 (value)) << value;
#endif
    }
    EXPECT_EQ (Decibels::fastExp2 (0.0f), 1.0f); // no change is exactly unity gain
    EXPECT_EQ (Decibels::fastExp2 (-3.0f), 0.125f);
    EXPECT_EQ (Decibels::fastToGain (-100.0f), 0.0f);
}

TEST (Decibels, GainConversionsKeepTheirFloors)
{
    EXPECT_EQ (Decibels::toGain (-100.0f), 0.0f);
    EXPECT_EQ (Decibels::toGainFloored (-120.0f), 1.0e-6f);
    EXPECT_NEAR (Decibels::toGain (-6.0206f), 0.5f, 1.0e-5f);
    EXPECT_EQ (Decibels::fromGain (0.0f), -100.0f);
}

TEST (OnePole, CoefficientsDecayAsTheirTimesSay)
{
    struct Case
    {
        float ms;
        float decayDb; // after ms of samples
        bool sixtyDb;
    };
    for (const auto& c :
         { Case { 10.0f, -8.686f, false }, Case { 100.0f, -8.686f, false }, Case { 100.0f, -60.0f, true } })
    {
        const auto coefficient =
            c.sixtyDb ? OnePole::sixtyDbCoefficient (48000.0, c.ms) : OnePole::coefficient (48000.0, c.ms);
        const auto samples = static_cast<int> (c.ms * 48.0f);
        const auto decayDb = 20.0 * samples * std::log10 (static_cast<double> (coefficient));
        EXPECT_NEAR (decayDb, c.decayDb, 0.05) << c.ms << " ms";
    }
}

TEST (OnePole, NearThresholdReleaseIsShortenedByUpToFifteenPercent)
{
    // the 60 dB coefficient of the shortened release time, worked out in double, against the cache's shortcut
    // and its fallback where the release time's limits bite (10 ms shortened below 10 ms, or beyond 1500 ms)
    for (const auto rate : { 22050.0, 48000.0, 192000.0 })
        for (const auto releaseMs : { 10.0f, 11.0f, 40.0f, 100.0f, 1000.0f, 1500.0f, 1800.0f })
            for (const auto distanceDb : { 0.0f, 0.7f, 3.0f, 5.99f })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, " << releaseMs << " ms, " << distanceDb << " dB");
                OnePole::NearThresholdCoefficientCache cache;
                const auto shortenedMs = std::clamp (releaseMs * (0.85 + 0.15 * distanceDb / 6.0), 10.0, 1500.0);
                const auto exact = std::exp (-6.9077553 / (shortenedMs / 1000.0 * rate));
                EXPECT_NEAR (cache.get (rate, releaseMs, distanceDb), exact, 1.2e-7);
            }
}
