#pragma once

#include "ui/meters/LedLadder.h"

/** The gain-reduction meter: two columns of 15 LEDs lit top-down from -0.5 dB to -24 dB of reduction. More
    reduction shows at once; it recovers 0.6 dB per tick; readings that stop moving read as no reduction.
    Message thread. */
class GRLedBar : public LedLadder
{
public:
    explicit GRLedBar (const MeterReadingSource& readings); // the source must outlive the meter

    void timerCallback() override;

    float getLevelLeftDb() const noexcept { return levelLeftDb; }
    float getLevelRightDb() const noexcept { return levelRightDb; }

    static constexpr float deepestDb = -60.0f;
    static constexpr float recoveryDbPerTick = 0.6f;

private:
    float levelLeftDb = 0.0f;
    float levelRightDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GRLedBar)
};
