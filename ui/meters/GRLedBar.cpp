/*
 * Drives the gain-reduction ladder. Each tick it reads both channels' reduction and treats a
 * stalled block counter as no reduction. It clamps the reading to -60..0 dB. The displayed level
 * jumps deeper at once but climbs back toward 0 by at most 0.6 dB per tick. The shared ladder then
 * lights the LEDs inverted, from the top down.
 */
#include "ui/meters/GRLedBar.h"

#include "ui/Palette.h"

namespace
{
const LedLadder::LedValues grThresholds { -0.5f,  -1.0f,  -2.0f,  -3.0f,  -4.0f,  -5.0f,  -6.0f, -8.0f,
                                          -10.0f, -12.0f, -14.0f, -16.0f, -18.0f, -20.0f, -24.0f };

std::array<juce::Colour, LedLadder::numLeds> grColours()
{
    std::array<juce::Colour, LedLadder::numLeds> colours;
    colours.fill (Palette::deepTeal);
    return colours;
}

float sanitised (float reductionDb)
{
    // A non-finite reading, NaN or infinite, counts as no reduction, and a finite one past -60 dB
    // is held at -60.
    return std::isfinite (reductionDb) ? juce::jlimit (GRLedBar::deepestDb, 0.0f, reductionDb) : 0.0f;
}

// Example: shown -10 dB and reading -2 dB give -9.4 dB; a reading of -12 dB replaces -10 at once.
float followReduction (float displayed, float reading)
{
    return reading <= displayed ? reading : juce::jmin (displayed + GRLedBar::recoveryDbPerTick, reading);
}
} // namespace

GRLedBar::GRLedBar (const MeterReadingSource& readings)
    : LedLadder (readings, grThresholds, Stacking::topDown, grColours())
{
}

void GRLedBar::timerCallback()
{
    const auto stale = readingsAreStale();
    auto left = source.getGainReductionDb (0);
    auto right = isStereo() ? source.getGainReductionDb (1) : left;

    if (stale)
        left = right = 0.0f;

    levelLeftDb = followReduction (levelLeftDb, sanitised (left));
    levelRightDb = followReduction (levelRightDb, sanitised (right));
    updateColumns (levelLeftDb, levelRightDb, true);
}
