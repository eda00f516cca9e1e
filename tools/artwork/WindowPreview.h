#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumo::artwork
{
/** A picture of the whole window as the editor lays it out, for people to judge the artwork by: the background at
    half size with the compressor type's background over it, the knobs turned to a few values, the slider thumbs on
    their tracks, and stand-ins for the buttons and meters in their own colours. The images are read from the folder
    under their file names; compressorType 0 is the plain background, 1 to 3 the tinted ones. Returns a null image
    when a picture is missing. */
juce::Image composeWindowPreview (const juce::File& imageFolder, int compressorType, float scale = 1.0f);
} // namespace lumo::artwork
