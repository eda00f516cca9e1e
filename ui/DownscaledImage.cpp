#include "ui/DownscaledImage.h"

void DownscaledImage::setImage (const juce::Image& newImage)
{
    image = newImage;
    scaled = {};
}

void DownscaledImage::draw (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! image.isValid() || area.isEmpty())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (! juce::approximatelyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f))
    {
        g.drawImage (image, area.toFloat(), juce::RectanglePlacement::fillDestination);
        return;
    }

    if (scaled.getWidth() != area.getWidth() || scaled.getHeight() != area.getHeight())
        scaled = image.getWidth() == area.getWidth() && image.getHeight() == area.getHeight()
                     ? image
                     : image.rescaled (area.getWidth(), area.getHeight(), juce::Graphics::highResamplingQuality);

    g.drawImageAt (scaled, area.getX(), area.getY());
}
