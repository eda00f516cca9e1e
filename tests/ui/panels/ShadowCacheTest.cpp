/*
 * Tests the process-wide shadow image cache through its entry count and the references it returns:
 * the keys a default panel makes, which key parts make a new image, how small blurs and empty
 * shapes are treated, that invisible shadows are skipped, and how a blurred image looks.
 */
#include "ui/panels/ShadowCache.h"
#include "ui/panels/PanelPainter.h"

#include <gtest/gtest.h>

// The cache lives for the whole process and tests may run in one process, so each test uses panel sizes of its own
// and counts what its own drawing adds.
namespace
{
juce::Image canvas (int width = 400, int height = 400) { return juce::Image (juce::Image::ARGB, width, height, true); }

void paintPanel (juce::Image& image, juce::Rectangle<float> bounds, const PanelStyle& style)
{
    juce::Graphics g (image);
    drawPanel (g, bounds, style);
}

int entriesAddedBy (const std::function<void()>& action)
{
    // Read before the action, so the result is the net number of entries it added.
    const auto before = getShadowCacheSize();
    action();
    return getShadowCacheSize() - before;
}
} // namespace

TEST (ShadowCache, ADefaultPanelCachesOneImagePerShadowSizedByItsSpreadAndBlur)
{
    auto image = canvas (400, 400);
    const auto style = defaultPanelStyle();

    EXPECT_EQ (entriesAddedBy ([&] { paintPanel (image, { 80.0f, 50.0f, 240.0f, 288.0f }, style); }), 2);
    EXPECT_EQ (entriesAddedBy ([&] { paintPanel (image, { 80.0f, 50.0f, 240.0f, 288.0f }, style); }), 0);
    EXPECT_EQ (entriesAddedBy ([&] {
                   paintPanel (image, { 10.0f, 20.0f, 240.0f, 288.0f }, style);
               }),
               0)
        << "the place of the panel is not part of the key";

    const auto before = getShadowCacheSize();
    // For a 240 by 288 default panel, the keys are 256 by 304 with blur 52 and 248 by 296 with
    // blur 32, radius 18.
    const auto& a = getCachedShadow (256, 304, 18.0f, style.shadowA.colour, 52);
    const auto& b = getCachedShadow (248, 296, 18.0f, style.shadowB.colour, 32);
    EXPECT_EQ (getShadowCacheSize(), before) << "the panel made exactly these two keys";
    // The margin is 2 × blur + 6 on each side: 256 + 220 = 476 and 304 + 220 = 524 for blur 52;
    // 248 + 140 = 388 and 296 + 140 = 436 for blur 32.
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 476, 524));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 388, 436));
    EXPECT_EQ (a.getFormat(), juce::Image::ARGB);
}

TEST (ShadowCache, EachPartOfTheKeyMakesANewImageAndNothingElseDoes)
{
    const auto black = juce::Colours::black.withAlpha ((juce::uint8) 0x40);
    const auto& first = getCachedShadow (101, 57, 12.0f, black, 20);

    struct Case
    {
        const char* what;
        int width, height;
        float radius;
        juce::Colour colour;
        int blur, added;
    };
    // The radius counts to the hundredth, so 12.004 matches 12.0 but 12.01 does not; each other
    // case changes one part, unlike any earlier case, and adds one entry.
    const Case cases[] = {
        { "same key", 101, 57, 12.0f, black, 20, 0 },
        { "radius within the same hundredth", 101, 57, 12.004f, black, 20, 0 },
        { "width", 102, 57, 12.0f, black, 20, 1 },
        { "height", 101, 58, 12.0f, black, 20, 1 },
        { "radius one hundredth larger", 101, 57, 12.01f, black, 20, 1 },
        { "blur", 101, 57, 12.0f, black, 21, 1 },
        { "colour", 101, 57, 12.0f, black.withAlpha ((juce::uint8) 0x41), 20, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (entriesAddedBy ([&] { getCachedShadow (c.width, c.height, c.radius, c.colour, c.blur); }), c.added);
    }

    // The same object comes back even after six more keys were added.
    EXPECT_EQ (&getCachedShadow (101, 57, 12.0f, black, 20), &first) << "an entry is never replaced";
}

TEST (ShadowCache, BlurBelowTwoCountsAsTwoInKeyMarginAndPlacement)
{
    const auto colour = juce::Colours::black.withAlpha ((juce::uint8) 0x80);
    const auto& two = getCachedShadow (33, 44, 4.0f, colour, 2);

    EXPECT_EQ (&getCachedShadow (33, 44, 4.0f, colour, 0), &two);
    EXPECT_EQ (&getCachedShadow (33, 44, 4.0f, colour, 1), &two);
    // Blur 0 and 1 both return the blur-2 image, whose margin is 10.
    EXPECT_EQ (two.getBounds(), juce::Rectangle<int> (0, 0, 33 + 20, 44 + 20)); // margin 2 x 2 + 6

    // Drawn with blur 0, the shadow lands exactly where blur 2 puts it.
    const auto render = [&] (int blur) {
        auto image = canvas (120, 120);
        juce::Graphics g (image);
        drawShadow (g, { 40.0f, 30.0f, 33.0f, 44.0f }, 4.0f, { colour, blur, 0.0f, 3.0f });
        return image;
    };
    const auto withZero = render (0), withTwo = render (2);

    for (int y = 0; y < 120; y += 3)
        for (int x = 0; x < 120; x += 3)
            ASSERT_EQ (withZero.getPixelAt (x, y), withTwo.getPixelAt (x, y)) << x << ", " << y;
}

TEST (ShadowCache, ShapesOfZeroSizeGrowByTheSpreadButNeverBelowOnePixel)
{
    const auto colour = juce::Colours::black.withAlpha ((juce::uint8) 0x7E);
    auto image = canvas (100, 100);
    juce::Graphics g (image);

    // A zero-width panel with spread 7: a 14-pixel shape.
    EXPECT_EQ (entriesAddedBy ([&] {
                   // Width 0 + 2 × 7 = 14 and height 61 + 14 = 75, which the lookup below finds
                   // already cached.
                   drawShadow (g, { 50.0f, 10.0f, 0.0f, 61.0f }, 3.0f, { colour, 9, 7.0f, 0.0f });
               }),
               1);
    EXPECT_EQ (entriesAddedBy ([&] { getCachedShadow (14, 75, 3.0f, colour, 9); }), 0);

    // Zero size and no spread: one pixel each way.
    EXPECT_EQ (entriesAddedBy ([&] {
                   drawShadow (g, { 50.0f, 10.0f, 0.0f, 0.0f }, 3.0f, { colour, 9, 0.0f, 0.0f });
               }),
               1);
    const auto& tiny = getCachedShadow (1, 1, 3.0f, colour, 9);
    // A 0 by 0 shape is raised to 1 by 1; the margin 2 × 9 + 6 = 24 gives 49 by 49.
    EXPECT_EQ (tiny.getBounds(), juce::Rectangle<int> (0, 0, 1 + 2 * 24, 1 + 2 * 24));
}

TEST (ShadowCache, AShadowOfAlphaZeroDrawsNothingAndCachesNothing)
{
    auto image = canvas (200, 200);
    PanelShadow invisible { juce::Colours::red.withAlpha ((juce::uint8) 0), 30, 5.0f, 8.0f };

    EXPECT_EQ (entriesAddedBy ([&] {
                   juce::Graphics g (image);
                   // With alpha 0, nothing is cached or drawn, whatever the blur and spread.
                   drawShadow (g, { 20.0f, 20.0f, 160.0f, 160.0f }, 12.0f, invisible);
               }),
               0);

    for (int y = 0; y < 200; y += 5)
        for (int x = 0; x < 200; x += 5)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST (ShadowCache, BlurredShadowIsSoftAtTheEdgeAndSolidInTheMiddle)
{
    const auto colour = juce::Colours::black.withAlpha ((juce::uint8) 0xC0);
    const auto image = makeBlurredShadow (120, 80, 10.0f, colour, 12);
    const auto margin = 30; // 2 x 12 + 6

    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 120 + 2 * margin, 80 + 2 * margin));
    // In the middle, the shadow keeps the full alpha 0xC0.
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 0xC0);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the margin holds the whole blur";

    // x = margin is the shape's own edge, where the blur leaves a partial alpha.
    const auto edge = image.getPixelAt (margin, image.getHeight() / 2).getAlpha();
    EXPECT_GT (edge, 0x30);
    EXPECT_LT (edge, 0x90);
}
