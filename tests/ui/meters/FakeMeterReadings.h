/*
 * Stands in for the meter reading source in tests: publishLevels and publishReductions store a
 * left and right value and raise the update count by one, so code watching getMeterUpdateCount
 * sees a new block. Channel 0 reads the first entry and every other channel reads the second, and
 * the channel count is a plain field a test can set.
 */
#pragma once

#include "ui/meters/MeterReadingSource.h"

#include <array>

namespace lumo::test
{
/** Meter readings a test publishes by hand, one "block" per publish. */
struct FakeMeterReadings : MeterReadingSource
{
    void publishLevels (float leftDb, float rightDb)
    {
        levelDb = { leftDb, rightDb };
        ++count;
    }

    void publishReductions (float leftDb, float rightDb)
    {
        reductionDb = { leftDb, rightDb };
        ++count;
    }

    int getMeterUpdateCount() const override { return count; }
    // Any channel other than 0, even an out-of-range one, reads index 1, so the lookup never
    // leaves the two-entry array.
    float getOutputLevelDb (int channel) const override { return levelDb[channel == 0 ? 0u : 1u]; }
    float getGainReductionDb (int channel) const override { return reductionDb[channel == 0 ? 0u : 1u]; }
    int getTotalNumOutputChannels() const override { return channels; }

    int count = 0;
    // Until something is published, levels read -100 dB and reductions 0 dB.
    std::array<float, 2> levelDb { -100.0f, -100.0f };
    std::array<float, 2> reductionDb { 0.0f, 0.0f };
    // Setting this changes only what getTotalNumOutputChannels reports; the stored readings stay
    // two.
    int channels = 2;
};
} // namespace lumo::test
