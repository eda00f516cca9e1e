#include "ui/panels/PanelPainter.h"

#include "tests/support/Snapshots.h"
#include "ui/EmbeddedImages.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
juce::Image render (juce::Rectangle<float> bounds, const PanelStyle& style, int width = 300, int height = 340)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    drawPanel (g, bounds, style);
    return image;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** A default panel drawn on a screen of the given scale, with the clip first reduced to `areas` unless empty. */
juce::Image renderOnScreen (float scale, const juce::RectangleList<int>& areas)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (300.0f * scale), juce::roundToInt (340.0f * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    if (! areas.isEmpty())
        g.reduceClipRegion (areas);

    drawPanel (g, { 30.0f, 20.0f, 240.0f, 287.0f }, defaultPanelStyle());
    return image;
}
} // namespace

TEST (PanelPainter, StylesHoldTheirColours)
{
    const auto panel = defaultPanelStyle();
    EXPECT_EQ (panel.fillTop, juce::Colour (0xde0f0f12));
    EXPECT_EQ (panel.fillBottom, juce::Colour (0xd1030305));
    EXPECT_EQ (panel.outlineColour, juce::Colour (0x33ffffff));
    EXPECT_EQ (panel.glossColour, juce::Colour (0x1affffff));

    // Brighter and darker as JUCE computes them, on mid grey (the preset list's accent).
    const auto tinted = tintedPanelStyle (juce::Colour (0xff4c4c4c));
    EXPECT_EQ (tinted.fillTop, juce::Colour (0xe6646464));
    EXPECT_EQ (tinted.fillBottom, juce::Colour (0xd63d3d3d));
    EXPECT_EQ (tinted.shadowB.colour, juce::Colour (0x246e6e6e));
}

TEST (PanelPainter, NothingLeavesTheRoundedShape)
{
    const auto image = render ({ 30.0f, 20.0f, 240.0f, 287.0f }, defaultPanelStyle());

    // Outside the bounds (the shadow is moved down and spread, yet clipped), and in a cut-off corner.
    for (const auto p : { juce::Point<int> (15, 150),
                          juce::Point<int> (285, 150),
                          juce::Point<int> (150, 320),
                          juce::Point<int> (150, 10),
                          juce::Point<int> (31, 21),
                          juce::Point<int> (268, 306) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();

    EXPECT_GT (image.getPixelAt (150, 160).getAlpha(), 0xD0) << "fill and shadows inside";
}

TEST (PanelPainter, ShadowsShowOnlyTheirAlphaWhateverTheirColour)
{
    auto coloured = defaultPanelStyle();
    coloured.shadowA.colour = juce::Colours::red.withAlpha ((juce::uint8) 0x7A);
    coloured.shadowB.colour = juce::Colours::lime.withAlpha ((juce::uint8) 0x3B);
    const juce::Rectangle<float> bounds { 24.0f, 18.0f, 200.0f, 250.0f };

    EXPECT_TRUE (sameImages (render (bounds, defaultPanelStyle()), render (bounds, coloured)));
}

TEST (PanelPainter, CornerRadiusZeroFillsTheCornersWithGlossAndShade)
{
    auto square = defaultPanelStyle();
    square.cornerRadius = 0.0f;
    const juce::Rectangle<float> bounds { 10.0f, 10.0f, 120.0f, 100.0f };
    const auto squareImage = render (bounds, square, 140, 120);
    const auto roundImage = render (bounds, defaultPanelStyle(), 140, 120);

    EXPECT_GT (squareImage.getPixelAt (10, 10).getAlpha(), 0xC0);
    EXPECT_GT (squareImage.getPixelAt (129, 109).getAlpha(), 0xC0);
    EXPECT_EQ (roundImage.getPixelAt (10, 10).getAlpha(), 0);

    // Gloss brightens the top band, shade darkens the bottom one, right up to the square corner.
    const auto top = squareImage.getPixelAt (12, 13), bottom = squareImage.getPixelAt (12, 106);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
}

TEST (PanelPainter, SnapshotsOnTheWindowBackground)
{
    const auto background = loadEmbeddedImage ("LUMO_BG_png");
    ASSERT_TRUE (background.isValid());

    juce::Image image (juce::Image::ARGB, 832, 480, true);
    {
        juce::Graphics g (image);
        g.drawImageTransformed (background, juce::AffineTransform::scale (0.5f));

        auto info = defaultPanelStyle(); // where the info panel opens
        info.cornerRadius = 12.0f;
        drawPanel (g, { 584.0f, 72.0f, 240.0f, 360.0f }, info);

        auto list = tintedPanelStyle (Palette::midGrey); // a preset list dropped from the top bar
        list.cornerRadius = 12.0f;
        drawPanel (g, { 206.0f, 56.0f, 300.0f, 260.0f }, list);
    }

    EXPECT_TRUE (lumo::test::saveSnapshot (image, "panels-on-window"));
}

TEST (PanelPainter, AnAreaRepaintedAloneLooksAsInTheWholePanel)
{
    // What a window repaints under a panel when something behind it moves: small areas in the middle, across an edge
    // and in a corner of the panel, and one beyond its shadows.
    juce::RectangleList<int> areas;

    for (const auto area : { juce::Rectangle<int> (120, 150, 19, 21),
                             juce::Rectangle<int> (236, 40, 40, 280),
                             juce::Rectangle<int> (24, 290, 30, 30),
                             juce::Rectangle<int> (0, 0, 300, 12) })
        areas.add (area);

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        const auto whole = renderOnScreen (scale, {});
        const auto repainted = renderOnScreen (scale, areas);

        for (const auto& area : areas)
        {
            // The screen pixels wholly inside the area: a fractional scale softens the clip's own edge.
            const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer().reduced (1);

            for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
                for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                    ASSERT_EQ (repainted.getPixelAt (x, y), whole.getPixelAt (x, y))
                        << "at " << x << ", " << y << " in " << area.toString();
        }
    }
}
