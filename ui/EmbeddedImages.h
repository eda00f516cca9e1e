#pragma once

#include <juce_graphics/juce_graphics.h>

/** An image embedded in the plug-in, by resource identifier ("LUMO_SLIDER_png"), decoded once through JUCE's
    ImageCache. A missing or undecodable resource gives a null image. Message thread. */
juce::Image loadEmbeddedImage (const char* identifier);
