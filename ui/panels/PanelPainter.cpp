#include "ui/panels/PanelPainter.h"

#include "ui/panels/ShadowCache.h"

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    const auto r = style.cornerRadius;
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    juce::Graphics::ScopedSaveState saved (g);

    juce::Path shape;
    shape.addRoundedRectangle (bounds, r);
    g.reduceClipRegion (shape);

    drawShadow (g, bounds, r, style.shadowA);
    drawShadow (g, bounds, r, style.shadowB);

    g.setGradientFill (juce::ColourGradient (style.fillTop, x, y, style.fillBottom, x, y + h, false));
    g.fillRoundedRectangle (bounds, r);

    const auto ix = x + 1.5f, iy = y + 1.5f;
    const auto iw = juce::jmax (0.0f, w - 3.0f), ih = juce::jmax (0.0f, h - 3.0f);
    const auto cx = ix + iw / 2.0f;

    const auto glossHeight = juce::jmin (ih, 0.46f * h);
    g.setGradientFill (juce::ColourGradient (
        style.glossColour, cx, iy, style.glossColour.withAlpha (0.0f), cx, iy + glossHeight, false));
    g.fillRect (ix, iy, iw, glossHeight);

    const auto shadeHeight = juce::jmin (ih, 0.52f * h);
    const auto shadeTop = iy + ih - shadeHeight;
    g.setGradientFill (juce::ColourGradient (
        style.shadeColour.withAlpha (0.0f), cx, shadeTop, style.shadeColour, cx, shadeTop + shadeHeight, false));
    g.fillRect (ix, shadeTop, iw, shadeHeight);

    g.setColour (style.outlineColour);
    g.drawRoundedRectangle (
        x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), r, style.outlineThickness);
}

void drawShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, const PanelShadow& shadow)
{
    if (shadow.colour.getAlpha() == 0)
        return;

    const auto width = juce::roundToInt (juce::jmax (0.0f, bounds.getWidth() + 2.0f * shadow.spread));
    const auto height = juce::roundToInt (juce::jmax (0.0f, bounds.getHeight() + 2.0f * shadow.spread));
    const auto& image =
        getCachedShadow (juce::jmax (1, width), juce::jmax (1, height), cornerRadius, shadow.colour, shadow.blur);

    // The same margin the image was made with, blur 0 and 1 counting as 2.
    const auto margin = shadowMargin (juce::jmax (2, shadow.blur));
    const auto x0 = juce::roundToInt (bounds.getX() - shadow.spread);
    const auto y0 = juce::roundToInt (bounds.getY() - shadow.spread + shadow.offsetY);

    if (! image.isValid() || g.getClipBounds().isEmpty())
        return;

    // Clip by the part of the image that can show, not by all of it: JUCE turns every row of a clipping image into a
    // clip line, whatever the clip already is, so every small repaint under a panel (the meters under the info panel,
    // sixty times a second) paid for both whole blurred images. The pixels to spare keep the cut out of reach of the
    // resampling on a screen with a scale other than 1.
    const auto placed = image.getBounds() + juce::Point<int> (x0 - margin, y0 - margin);
    const auto showing = placed.getIntersection (g.getClipBounds().expanded (2));

    if (showing.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (image.getClippedImage (showing - placed.getPosition()),
                        juce::AffineTransform::translation ((float) showing.getX(), (float) showing.getY()));
    g.fillAll();
}
