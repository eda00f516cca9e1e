#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the editor puts its components in the 832 x 480 window, in window pixels. The artwork is drawn around
    these rectangles: whatever a component paints itself stays out of the background, and whatever no component
    paints (captions, scales, tracks, housings) sits just outside them. */
namespace lumo::artwork::layout
{
inline constexpr int windowWidth = 832;
inline constexpr int windowHeight = 480;
inline constexpr int topBarHeight = 64;

/** The invisible about button over the logo. */
inline const juce::Rectangle<int> logoArea { 32, 0, 128, 64 };

/** The top bar: "<", the preset name and ">" touch and form one bar, "A" and "B" a second; "+" and "BYP" stand
    alone. */
inline const juce::Rectangle<int> previousPresetButton { 172, 15, 34, 34 };
inline const juce::Rectangle<int> presetDisplay { 206, 15, 356, 34 };
inline const juce::Rectangle<int> nextPresetButton { 562, 15, 34, 34 };
inline const juce::Rectangle<int> slotAButton { 608, 15, 34, 34 };
inline const juce::Rectangle<int> slotBButton { 642, 15, 34, 34 };
inline const juce::Rectangle<int> infoButton { 688, 15, 34, 34 };
inline const juce::Rectangle<int> bypassButton { 734, 15, 50, 34 };

inline const juce::Rectangle<int> thresholdKnob { 48, 128, 112, 112 };
inline const juce::Rectangle<int> releaseKnob { 176, 128, 112, 112 };
inline const juce::Rectangle<int> inputKnob { 48, 288, 112, 112 };
inline const juce::Rectangle<int> outputKnob { 176, 288, 112, 112 };

inline const juce::Rectangle<int> clarityKnob { 336, 128, 64, 64 };
inline const juce::Rectangle<int> toneKnob { 336, 232, 64, 64 };
inline const juce::Rectangle<int> depthKnob { 336, 336, 64, 64 };

inline const juce::Rectangle<int> detailSlider { 430, 120, 35, 171 };
inline const juce::Rectangle<int> driveSlider { 478, 120, 35, 171 };
inline const juce::Rectangle<int> detailLabel { 416, 288, 64, 20 };
inline const juce::Rectangle<int> driveLabel { 464, 288, 64, 20 };

/** The thumb's centre travels the slider's height less this at each end (JUCE's slider layout keeps a thumb radius
    of min (12, width / 2) free), and the thumb is drawn at half its 80 x 48 image size. */
inline constexpr int sliderTravelInset = 12;
inline constexpr float thumbWidth = 40.0f;
inline constexpr float thumbHeight = 24.0f;

/** Knee, detector, compressor type and release mode, top to bottom. */
inline const std::array<juce::Rectangle<int>, 4> styledButtons { juce::Rectangle<int> { 544, 128, 64, 32 },
                                                                 juce::Rectangle<int> { 544, 176, 64, 32 },
                                                                 juce::Rectangle<int> { 544, 224, 64, 32 },
                                                                 juce::Rectangle<int> { 544, 272, 64, 32 } };

inline const juce::Rectangle<int> grMeter { 648, 128, 48, 272 };
inline const juce::Rectangle<int> vuMeter { 728, 128, 48, 272 };

/** The panels that open over the window. */
inline const juce::Rectangle<int> infoPanel { 584, 72, 240, 360 };
inline const juce::Rectangle<int> aboutPanel { 8, 72, 240, 288 };

/** The knobs turn from 1.25 pi to 2.75 pi, measured clockwise from 12 o'clock: minimum at about 7:30, maximum at
    about 4:30. */
inline constexpr float rotaryStartAngle = 1.25f * juce::MathConstants<float>::pi;
inline constexpr float rotaryEndAngle = 2.75f * juce::MathConstants<float>::pi;
} // namespace lumo::artwork::layout
