/*
 * Decodes a named embedded resource through JUCE's ImageCache; a missing or empty resource gives a
 * null image.
 */
#include "ui/EmbeddedImages.h"

#include "resources/EmbeddedResources.h"

juce::Image loadEmbeddedImage (const char* identifier)
{
    int size = 0;
    const auto* data = EmbeddedResources::getNamedResource (identifier, size);

    if (data == nullptr || size <= 0)
        return {};

    return juce::ImageCache::getFromMemory (data, size);
}
