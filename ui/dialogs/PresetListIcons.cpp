/*
 * Draws the preset list's two line icons as stroked white paths: a three-point tick, and a folder
 * outline with a tab and rounded body corners. Every point is a fraction of the given area, so
 * both icons scale with the row. The folder keeps to the largest centred square of its area and
 * also takes an opacity.
 */
#include "ui/dialogs/PresetListIcons.h"

#include <cmath>

namespace ZolDialog
{
void drawTick (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    juce::Path tick;
    // The tick runs from a point left of centre down to a low point and up to the top right; its
    // points are fractions of both width and height, so a non-square area stretches it.
    tick.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
    tick.lineTo (x + 0.4f * w, y + 0.8f * h);
    tick.lineTo (x + 0.85f * w, y + 0.2f * h);

    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    // For example, a 20 by 14 area gives s = 14 and shifts left by 3, and the corner radius is
    // min(2.52, 3) = 2.52.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto left = area.getX() + (area.getWidth() - s) / 2.0f;
    const auto top = area.getY() + (area.getHeight() - s) / 2.0f;
    const auto right = left + s;
    const auto bottom = top + s;
    const auto r = juce::jmin (0.18f * s, 3.0f);
    const auto bodyTop = top + 0.33f * s;
    const auto tabTop = top + 0.18f * s;

    juce::Path folder;
    folder.startNewSubPath (left + r, bodyTop);
    folder.lineTo (left + 0.1f * s, bodyTop);
    folder.lineTo (left + 0.2f * s, tabTop);
    folder.lineTo (left + 0.65f * s, tabTop);
    folder.lineTo (left + 0.75f * s, bodyTop);
    folder.lineTo (right - r, bodyTop);
    folder.quadraticTo (right, bodyTop, right, bodyTop + r);
    folder.lineTo (right, bottom - r);
    folder.quadraticTo (right, bottom, right - r, bottom);
    folder.lineTo (left + r, bottom);
    folder.quadraticTo (left, bottom, left, bottom - r);
    folder.lineTo (left, bodyTop + r);
    folder.quadraticTo (left, bodyTop, left + r, bodyTop);

    // An opacity of 1 maps to 255 and 0.5 to 128 (127.5 rounded away from zero); anything outside
    // 0..1 is clamped to the byte range.
    const auto alpha = (juce::uint8) juce::jlimit (0, 255, (int) std::lround (opacity * 255.0f));
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace ZolDialog
