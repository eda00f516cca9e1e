/*
 * Builds a rounded-rectangle path from per-corner radii, rounding only the corners above zero,
 * each at the largest radius.
 */
#include "ui/RoundedShape.h"

juce::Path roundedShape (juce::Rectangle<float> area, const std::array<float, 4>& radii)
{
    // Example: radii {4, 0, 2, 0} round top-left and bottom-right, both at 4.
    const auto cornerSize = juce::jmax (radii[0], radii[1], radii[2], radii[3]);
    juce::Path path;
    // JUCE takes the corner flags as top-left, top-right, bottom-left, bottom-right.
    path.addRoundedRectangle (area.getX(),
                              area.getY(),
                              area.getWidth(),
                              area.getHeight(),
                              cornerSize,
                              cornerSize,
                              radii[0] > 0.0f,
                              radii[1] > 0.0f,
                              radii[3] > 0.0f,
                              radii[2] > 0.0f);
    return path;
}
