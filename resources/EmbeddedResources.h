#pragma once

#include <juce_core/juce_core.h>

/** The files built into the plug-in: the factory presets, the window's images and the typefaces, found by the
    identifiers JUCE's resource generator gives them. Read-only data, callable from any thread. */
namespace EmbeddedResources
{
/** The embedded data for an identifier such as "Default_zol", or null with size 0. */
const char* getNamedResource (const char* identifierUtf8, int& sizeInBytes);

/** Identifiers and the file names they were made from, in the same order. */
int getNumNamedResources();
const char* getNamedResourceIdentifier (int index);
const char* getOriginalFilename (int index);

/** The identifier the resource generator gives a file name: letters and digits kept, everything else "_", and a
    leading "_" before a digit ("808 Texture.zol" gives "_808_Texture_zol"). */
juce::String resourceNameForFile (const juce::String& fileName);
} // namespace EmbeddedResources
