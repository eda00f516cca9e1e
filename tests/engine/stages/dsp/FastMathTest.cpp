#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/OnePole.h"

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
