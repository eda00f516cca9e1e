#pragma once

#include <juce_graphics/juce_graphics.h>

/** The knob faces and the slider thumb. Every picture is drawn at twice the size it appears in the window. The knobs
    are turned about their centre by the window, so everything on them except the pointer is round, and the pointer
    points straight up at 12 o'clock. Light and shadow that must not turn with the knob belong to the background. */
namespace lumo::artwork
{
/** The knobs' outer radius in the window, for the background to seat them. */
inline constexpr float bigKnobRadius = 50.0f;
inline constexpr float smallKnobRadius = 27.5f;

/** "LUMO_KNOB_BLUE.png": 224 x 224, the big knobs (Input, Threshold, Release, Output). */
juce::Image drawBigBlueKnob();

/** "VARNO_KNOB_BLACK.png": 224 x 224, the big knob in black. */
juce::Image drawBigBlackKnob();

/** "LUMO_KNOB_WHITR.png": 128 x 128, the small white knobs. */
juce::Image drawSmallWhiteKnob();

/** "LUMO_SLIDER.png": 80 x 48, the thumb of the Detail and Drive sliders. */
juce::Image drawSliderThumb();
} // namespace lumo::artwork
