#include "ui/DownscaledImage.h"

#include "ui/EmbeddedImages.h"

#include <gtest/gtest.h>

namespace
{
/** An empty window of the given size on a black screen. */
juce::Image blackWindow (int width, int height)
{
    juce::Image window (juce::Image::ARGB, width, height, true);
    window.clear (window.getBounds(), juce::Colours::black);
    return window;
}

/** Leaves freed memory of an image's size full of white, where the next image of that size is likely made. */
void dirtyTheHeap (const juce::Image& like)
{
    juce::Image image (like.getFormat(), like.getWidth() / 2, like.getHeight() / 2, false);
    image.clear (image.getBounds(), juce::Colours::white);
}
} // namespace

TEST (DownscaledImage, LooksAsTheArtworkScaledDownOnTheWindowEdgesIncluded)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto artwork = loadEmbeddedImage ("LUMO_BG_png"); // twice the window's size, without alpha
    ASSERT_TRUE (artwork.isValid());
    const auto width = artwork.getWidth() / 2, height = artwork.getHeight() / 2;

    auto expected = blackWindow (width, height);
    {
        juce::Graphics g (expected);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (artwork, expected.getBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    }

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        auto shown = blackWindow (width, height);
        dirtyTheHeap (artwork); // what the scaled copy must never show through at its edges
        DownscaledImage downscaled;
        downscaled.setImage (artwork);
        {
            juce::Graphics g (shown);
            downscaled.draw (g, shown.getBounds());
        }

        for (const auto x : { 0, width / 2, width - 1 })
            for (int y = 0; y < height; ++y)
                ASSERT_EQ (shown.getPixelAt (x, y), expected.getPixelAt (x, y)) << "at " << x << ", " << y;

        for (const auto y : { 0, height / 2, height - 1 })
            for (int x = 0; x < width; ++x)
                ASSERT_EQ (shown.getPixelAt (x, y), expected.getPixelAt (x, y)) << "at " << x << ", " << y;
    }
}
