#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumo::test
{
/** build/snapshots/, where tests leave the pictures they render for people to look at. */
juce::File snapshotFolder();

/** Writes the image as build/snapshots/<name>.png; returns false (and the test should say so) when it could not. */
bool saveSnapshot (const juce::Image& image, const juce::String& name);

/** The perceived brightness, 0 to 1, of the image's brightest pixel: how light a part's lightest drawing is. */
float brightestOf (const juce::Image& image);
} // namespace lumo::test
