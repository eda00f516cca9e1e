#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two small line icons of the preset list, drawn in white. Message thread, inside paint. */
namespace ZolDialog
{
/** A tick mark across the area. */
void drawTick (juce::Graphics& g, juce::Rectangle<float> area);

/** The outline of a folder with a tab, in the largest square centred in the area, at the given opacity. */
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float opacity);
} // namespace ZolDialog
