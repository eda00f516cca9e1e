#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where everything sits in the window. The window has one fixed size; only the right end of the top bar and the
    full-size layers follow its width and height. Rectangles are in the parent's coordinates: the editor, or the
    info, developer or about panel for the controls that live on a panel. */
namespace EditorLayout
{
inline constexpr int windowWidth = 832;
inline constexpr int windowHeight = 480;
inline constexpr int topBarHeight = 64; // the bypass veil starts below it

/** The seven top-bar buttons: "<", the preset display and ">" form one rounded bar, "A" and "B" a second, and "+"
    and "BYP" stand alone at the right end. */
struct TopBar
{
    juce::Rectangle<int> previousPreset, presetDisplay, nextPreset, slotA, slotB, info, bypass;
};

inline TopBar topBar (int editorWidth)
{
    TopBar bar;
    bar.bypass = { editorWidth - 98, 15, 50, 34 };
    bar.info = { bar.bypass.getX() - 46, 15, 34, 34 };
    bar.slotB = { bar.info.getX() - 46, 15, 34, 34 };
    bar.slotA = { bar.slotB.getX() - 34, 15, 34, 34 };
    bar.nextPreset = { bar.slotA.getX() - 46, 15, 34, 34 };
    bar.previousPreset = { 172, 15, 34, 34 };
    bar.presetDisplay = { 206, 15, bar.nextPreset.getX() - 206, 34 };
    return bar;
}

// Editor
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
inline const juce::Rectangle<int> grMeter { 648, 128, 48, 272 };
inline const juce::Rectangle<int> vuMeter { 728, 128, 48, 272 };
inline const juce::Rectangle<int> logoHitBox { 32, 0, 128, 64 };
inline const juce::Rectangle<int> infoPanel { 584, 72, 240, 360 };
inline const juce::Rectangle<int> developerPanel { 392, 192, 160, 144 };
inline const juce::Rectangle<int> aboutPanel { 8, 72, 240, 288 };

/** The knee, detector, compressor-type and release-mode switches, top to bottom. */
inline juce::Rectangle<int> styledButton (int index) { return { 544, 128 + 48 * index, 64, 32 }; }

/** The veil over the controls while bypassed: everything below the top bar. */
inline juce::Rectangle<int> bypassOverlay (int editorWidth, int editorHeight)
{
    return { 0, topBarHeight, editorWidth, juce::jmax (0, editorHeight - topBarHeight) };
}

// Info panel
inline const juce::Rectangle<int> dualMonoButton { 56, 24, 128, 32 };
inline const juce::Rectangle<int> safeButton { 56, 64, 128, 32 };
/** "limiter", left of the limiter's switch, whose texts name only its modes. */
inline const juce::Rectangle<int> limiterCaption { 4, 64, 44, 32 };
inline const juce::Rectangle<int> trafoButton { 56, 104, 128, 32 };
inline const juce::Rectangle<int> scHpfControl { 56, 144, 128, 32 };
inline const juce::Rectangle<int> autoGainButton { 56, 184, 128, 32 };
inline const juce::Rectangle<int> hpfKnob { 16, 224, 64, 64 };
inline const juce::Rectangle<int> mixKnob { 88, 224, 64, 64 };
inline const juce::Rectangle<int> lpfKnob { 160, 224, 64, 64 };
inline const juce::Rectangle<int> hpfLabel { 16, 296, 64, 16 };
inline const juce::Rectangle<int> mixLabel { 88, 296, 64, 16 };
inline const juce::Rectangle<int> lpfLabel { 160, 296, 64, 16 };
inline const juce::Rectangle<int> versionLabel { 16, 312, 192, 32 };

// Developer panel
inline const juce::Rectangle<int> v3Button { 16, 20, 128, 32 };
inline const juce::Rectangle<int> debugLabel { 12, 57, 137, 80 };

// About panel
inline const juce::Rectangle<int> manualButton { 56, 152, 128, 32 };
inline const juce::Rectangle<int> websiteButton { 56, 192, 128, 32 };
inline const juce::Rectangle<int> shortcutsButton { 56, 232, 128, 32 };

// Knob sweep: from 1.25 pi to 2.75 pi, stopping at the ends.
inline constexpr float rotaryStartAngle = juce::MathConstants<float>::pi * 1.25f;
inline constexpr float rotaryEndAngle = juce::MathConstants<float>::pi * 2.75f;
} // namespace EditorLayout
