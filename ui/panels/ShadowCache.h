#pragma once

#include <juce_graphics/juce_graphics.h>

/** What a blurred shadow image depends on; ordered field by field, in this order. */
struct ShadowKey
{
    int width = 1;      // shadow shape, at least 1
    int height = 1;     // shadow shape, at least 1
    int radius100 = 0;  // corner radius in hundredths of a pixel
    int blurRadius = 2; // at least 2
    int colour = 0;     // ARGB as a signed 32-bit value

    bool operator<(const ShadowKey& other) const noexcept;
};

/** Space the blur needs around a shadow shape of the given blur radius. */
int shadowMargin (int blur) noexcept;

/** The blurred image for a shadow shape, made once per process per key and kept; the reference stays valid for
    the life of the process. Message thread only: lookups and insertions take no lock. */
const juce::Image& getCachedShadow (int width, int height, float cornerRadius, juce::Colour colour, int blur);

/** A new image of the rounded shape filled in `colour`, with `shadowMargin (blur)` clear pixels on every side,
    blurred with the blur clamped to 2..254. */
juce::Image makeBlurredShadow (int width, int height, float cornerRadius, juce::Colour colour, int blur);

/** How many images the cache holds; it only grows. */
int getShadowCacheSize();
