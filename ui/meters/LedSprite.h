#pragma once

#include <juce_graphics/juce_graphics.h>

/** One LED drawn ahead of time at the scale of the screen: the grey LED, and its lit colour at full strength, each
    an anti-aliased circle on a small transparent image that sits on whole screen pixels. Painting the LED copies the
    two images, the lit one at the LED's brightness, which looks as filling the circles directly does (give or take
    the rounding of blending) for a fraction of the work. Message thread. */
class LedSprite
{
public:
    LedSprite() = default; // draws nothing

    /** The circle in the meter's coordinates, drawn for a screen with this many pixels per coordinate unit. The
        circle is drawn on the scratch image (the meter's size at that scale) where the meter itself would draw it,
        so its edges come out exactly as they would there; the scratch image's pixels are then of no use. */
    LedSprite (juce::Rectangle<float> circle,
               juce::Colour unlitColour,
               juce::Colour litColour,
               float scale,
               juce::Image& scratch);

    /** Draws the grey LED and, when litAlpha is above 0, the lit colour over it at that alpha. Expects the Graphics
        to use low resampling quality, so that the images are copied pixel for pixel. */
    void draw (juce::Graphics& g, juce::uint8 litAlpha) const;

private:
    juce::Image unlit, lit;
    juce::AffineTransform placement; // from the images' pixels to the meter's coordinates
};
