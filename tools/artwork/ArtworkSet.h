#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace lumo::artwork
{
/** One picture the plug-in embeds: its file name in resources/images and how it is drawn. */
struct ArtworkFile
{
    juce::String fileName;
    std::function<juce::Image()> draw;
};

/** Every picture, under the names the plug-in loads them by. */
std::vector<ArtworkFile> artworkFiles();

/** The four backgrounds, plain first, then the compressor types 2A, 1B and 0C that fade over it. */
juce::StringArray backgroundFileNames();
} // namespace lumo::artwork
