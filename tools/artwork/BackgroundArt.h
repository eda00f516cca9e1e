#pragma once

#include <juce_graphics/juce_graphics.h>

/** The window's backgrounds: 1664 x 960, opaque, drawn at twice the window's size. They carry everything no
    component paints: the top bar strip, the logo, the captions of the controls without a label, the knob scales, the
    slider tracks and the meters' housings. The four share all of that and differ only in their tint. */
namespace lumo::artwork
{
/** The background in the given tint: the plain one carries the product's teal. */
juce::Image drawBackground (juce::Colour tint);
} // namespace lumo::artwork
