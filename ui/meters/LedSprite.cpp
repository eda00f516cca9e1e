#include "ui/meters/LedSprite.h"

namespace
{
/** The circle filled at its own place on the scratch image, then cut out. The renderer's anti-aliased edges depend a
    little on where a shape sits, so the circle is drawn exactly where a plain fill of it would be. */
juce::Image drawCircle (
    juce::Image& scratch, juce::Rectangle<int> pixels, juce::Rectangle<float> circle, float scale, juce::Colour colour)
{
    scratch.clear (pixels);
    {
        juce::Graphics g (scratch);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (colour);
        g.fillEllipse (circle);
    }
    return scratch.getClippedImage (pixels).createCopy();
}
} // namespace

LedSprite::LedSprite (
    juce::Rectangle<float> circle, juce::Colour unlitColour, juce::Colour litColour, float scale, juce::Image& scratch)
{
    // The screen pixels the circle touches, counted from the meter's top left corner.
    const auto pixels = (circle * scale).getSmallestIntegerContainer().getIntersection (scratch.getBounds());

    if (pixels.isEmpty())
        return;

    unlit = drawCircle (scratch, pixels, circle, scale, unlitColour);
    lit = drawCircle (scratch, pixels, circle, scale, litColour.withAlpha ((juce::uint8) 0xff));
    placement = juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY()).scaled (1.0f / scale);
}

void LedSprite::draw (juce::Graphics& g, juce::uint8 litAlpha) const
{
    if (! unlit.isValid())
        return;

    g.setOpacity (1.0f);
    g.drawImageTransformed (unlit, placement);

    if (litAlpha > 0)
    {
        g.setOpacity ((float) litAlpha / 255.0f);
        g.drawImageTransformed (lit, placement);
    }
}
