#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumo::artwork
{
/** The embedded typefaces the lettering is drawn in. The artwork never falls back to a system font: that would make
    the drawing depend on the machine. */
juce::Font montserratMedium (float height);
juce::Font montserratBold (float height);
juce::Font jostBlack (float height);

/** True when all three typefaces the artwork uses could be made from the embedded data. */
bool artworkFontsAvailable();
} // namespace lumo::artwork
