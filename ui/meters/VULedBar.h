#pragma once

#include "ui/meters/LedLadder.h"

#include <functional>

/** The output level meter: two columns of 15 LEDs lit bottom-up from -65 dB to -0.5 dB. It rises at once and falls
    1.3125 dB per tick; readings that stop moving read as silence. Message thread. */
class VULedBar : public LedLadder
{
public:
    explicit VULedBar (const MeterReadingSource& readings); // the source must outlive the meter

    void timerCallback() override;

    float getLevelLeftDb() const noexcept { return levelLeftDb; }
    float getLevelRightDb() const noexcept { return levelRightDb; }

    /** Runs first on every tick, so that what else must follow at the meters' rate rides on the same wake-up of the
        message thread. */
    std::function<void()> onTick;

    static constexpr float silenceDb = -100.0f;
    static constexpr float fallDbPerTick = 1.3125f;

private:
    float levelLeftDb = silenceDb;
    float levelRightDb = silenceDb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VULedBar)
};
