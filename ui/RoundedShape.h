#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** A rectangle whose rounded corners are those with a radius above 0, given top-left, top-right, bottom-right,
    bottom-left, as our controls list them; every rounded corner takes the largest radius. */
juce::Path roundedShape (juce::Rectangle<float> area, const std::array<float, 4>& radii);
