/*
 * Drives the output-level ladder. Each tick it first runs onTick, then reads both channels' peak
 * dB. It puts -100 dB in place of stalled or non-finite readings. The displayed level rises at
 * once but falls by at most 1.3125 dB per tick. The shared ladder then lights the LEDs from the
 * bottom up.
 */
#include "ui/meters/VULedBar.h"

#include "ui/Palette.h"

namespace
{
const LedLadder::LedValues vuThresholds { -65.0f, -50.0f, -45.0f, -40.0f, -35.0f, -30.0f, -26.0f, -22.0f,
                                          -18.0f, -15.0f, -12.0f, -10.0f, -7.0f,  -3.0f,  -0.5f };

std::array<juce::Colour, LedLadder::numLeds> vuColours()
{
    std::array<juce::Colour, LedLadder::numLeds> colours;
    colours.fill (Palette::warmWhite); // LEDs 0 to 10
    colours[11] = colours[12] = colours[13] = Palette::accentBlue;
    colours[14] = Palette::vuPeakLed;
    return colours;
}

// Example: shown -10 dB and reading -30 dB give -11.3125 dB; a reading of -5 dB replaces -10 at
// once.
float followLevel (float displayed, float reading)
{
    return reading >= displayed ? reading : juce::jmax (displayed - VULedBar::fallDbPerTick, reading);
}
} // namespace

VULedBar::VULedBar (const MeterReadingSource& readings)
    : LedLadder (readings, vuThresholds, Stacking::bottomUp, vuColours())
{
}

void VULedBar::timerCallback()
{
    if (onTick != nullptr)
        onTick();

    const auto stale = readingsAreStale();
    auto left = source.getOutputLevelDb (0);
    // With fewer than two output channels the right column repeats the left reading.
    auto right = isStereo() ? source.getOutputLevelDb (1) : left;

    if (stale)
        left = right = silenceDb;

    if (! std::isfinite (left))
        left = silenceDb;

    if (! std::isfinite (right))
        right = silenceDb;

    levelLeftDb = followLevel (levelLeftDb, left);
    levelRightDb = followLevel (levelRightDb, right);
    updateColumns (levelLeftDb, levelRightDb, false);
}
