#include "ui/DownscaledImage.h"

namespace
{
/** The image drawn at another size onto a cleared image. Not Image::rescaled: for an image without alpha it draws onto
    memory it never cleared, and the resampling blends the last column with whatever that memory held, so the window's
    edge changed from one run to the next. */
juce::Image scaledCopy (const juce::Image& image, int width, int height)
{
    juce::Image copy (image.getFormat(), width, height, true);
    juce::Graphics g (copy);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) width / (float) image.getWidth(),
                                                          (float) height / (float) image.getHeight()));
    return copy;
}
} // namespace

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
                     : scaledCopy (image, area.getWidth(), area.getHeight());

    g.drawImageAt (scaled, area.getX(), area.getY());
}
