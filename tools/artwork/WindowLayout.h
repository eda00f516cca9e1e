#pragma once

#include "editor/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where the editor puts its components in the 832 x 480 window, in window pixels, as the editor itself lays them
    out. The artwork is drawn around these rectangles: whatever a component paints itself stays out of the
    background, and whatever no component paints (captions, scales, tracks, housings) sits just outside them. */
namespace lumo::artwork::layout
{
using EditorLayout::topBarHeight;
using EditorLayout::windowHeight;
using EditorLayout::windowWidth;

/** The invisible about button over the logo. */
inline const juce::Rectangle<int> logoArea = EditorLayout::logoHitBox;

/** The top bar: "<", the preset name and ">" touch and form one bar, "A" and "B" a second; "+" and "BYP" stand
    alone. */
inline const EditorLayout::TopBar topBar = EditorLayout::topBar (windowWidth);
inline const juce::Rectangle<int> previousPresetButton = topBar.previousPreset;
inline const juce::Rectangle<int> presetDisplay = topBar.presetDisplay;
inline const juce::Rectangle<int> nextPresetButton = topBar.nextPreset;
inline const juce::Rectangle<int> slotAButton = topBar.slotA;
inline const juce::Rectangle<int> slotBButton = topBar.slotB;
inline const juce::Rectangle<int> infoButton = topBar.info;
inline const juce::Rectangle<int> bypassButton = topBar.bypass;

using EditorLayout::inputKnob;
using EditorLayout::outputKnob;
using EditorLayout::releaseKnob;
using EditorLayout::thresholdKnob;

using EditorLayout::clarityKnob;
using EditorLayout::depthKnob;
using EditorLayout::toneKnob;

using EditorLayout::detailLabel;
using EditorLayout::detailSlider;
using EditorLayout::driveLabel;
using EditorLayout::driveSlider;

/** The thumb's centre travels the slider's height less this at each end (JUCE's slider layout keeps a thumb radius
    of min (12, width / 2) free), and the thumb is drawn at half its 80 x 48 image size. */
inline constexpr int sliderTravelInset = 12;
inline constexpr float thumbWidth = 40.0f;
inline constexpr float thumbHeight = 24.0f;

/** Knee, detector, compressor type and release mode, top to bottom. */
inline const std::array<juce::Rectangle<int>, 4> styledButtons { EditorLayout::styledButton (0),
                                                                 EditorLayout::styledButton (1),
                                                                 EditorLayout::styledButton (2),
                                                                 EditorLayout::styledButton (3) };

using EditorLayout::grMeter;
using EditorLayout::vuMeter;

/** The panels that open over the window. */
using EditorLayout::aboutPanel;
using EditorLayout::infoPanel;

using EditorLayout::rotaryEndAngle;
using EditorLayout::rotaryStartAngle;
} // namespace lumo::artwork::layout
