#pragma once

#include "ui/meters/LedSprite.h"
#include "ui/meters/MeterReadingSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** What the two LED meters share: two columns (left, right) of 15 round LEDs, their brightness with a soft partial
    LED at the edge of the lit range, each LED smoothed, the stale-readings rule and the painting. Every 16 ms the
    meter reads its source; when an LED visibly moved it repaints the span of the LEDs that now look different.
    The LEDs are drawn once per size and screen scale and then copied. Message thread. */
class LedLadder : public juce::Component, public juce::Timer
{
public:
    static constexpr int numLeds = 15;
    using LedValues = std::array<float, numLeds>; // LED 0 first

    ~LedLadder() override;

    /** Moves each LED's brightness toward what `level` asks of it (0.45 of the way up, 0.15 down, snapping within
        0.002); true when any LED moved by more than 0.003. Not inverted, an LED lights at or above its threshold;
        inverted (gain reduction), at or below it. */
    static bool updateLedBrightness (float level, const LedValues& thresholds, LedValues& leds, bool inverted) noexcept;

    /** Brightness of the partly lit LED, 0..1 of the way between two thresholds: 0 near the start, then between
        0.1 and 0.92, never full. */
    static float ledBrightnessCurve (float x) noexcept;

    const LedValues& getLedLeft() const noexcept { return ledLeft; }
    const LedValues& getLedRight() const noexcept { return ledRight; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int timerIntervalMs = 16;
    static constexpr int staleTickLimit = 5; // more ticks than this without a new block read as silence

protected:
    enum class Stacking
    {
        bottomUp, // LED 0 at the bottom
        topDown   // LED 0 at the top
    };

    LedLadder (const MeterReadingSource& externalSource,
               const LedValues& ledThresholds,
               Stacking stacking,
               const std::array<juce::Colour, numLeds>& litColours);

    /** Counts a tick against the block counter; true once the counter has stood still for more than 5 ticks. */
    bool readingsAreStale() noexcept;

    /** Moves both columns toward the displayed levels; repaints when either changed visibly. */
    void updateColumns (float leftLevel, float rightLevel, bool inverted);

    /** Whether the right column has a channel of its own. */
    bool isStereo() const { return source.getTotalNumOutputChannels() >= 2; }

    const MeterReadingSource& source;
    const LedValues thresholds;

private:
    static constexpr int numLedsShown = 2 * numLeds; // the left column's LEDs, then the right column's

    float brightnessOf (int led) const noexcept;
    void repaintLedsThatLookDifferent();

    const Stacking stacking;
    const std::array<juce::Colour, numLeds> litColours;
    LedValues ledLeft {};
    LedValues ledRight {};
    int lastCounter = 0;
    int staleTicks = 0;

    std::array<juce::Rectangle<float>, numLedsShown> circles;
    std::array<juce::Rectangle<int>, numLedsShown> repaintAreas; // each circle with a pixel to spare all round
    std::array<LedSprite, numLedsShown> sprites;
    float spriteScale = 0.0f; // the screen scale the sprites were drawn for; 0 before the first paint

    // The alpha of the lit colour each LED shows on screen, or unknownAlpha after a paint that may have left it
    // otherwise. A tick repaints an LED only when its alpha now differs from this.
    static constexpr int unknownAlpha = -1;
    std::array<int, numLedsShown> shownAlpha {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedLadder)
};
