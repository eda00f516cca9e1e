/*
 * Draws sliders, a button and a text field through the app's look-and-feels into images and checks
 * the pixels: where a knob face's marker lands as the knob turns, when the standard look-and-feel
 * draws instead, how a thumb image is placed and held inside the slider, when a hitbox button
 * shows, and how a dialog field's edge is painted. Helpers find the centre of the red pixels, the
 * bounds of every non-transparent pixel and whether two images match. The fixture's one slider
 * picks its image through its knob_type property.
 */
#include "ui/lookandfeel/VerticalSliderLookAndFeel.h"
#include "ui/lookandfeel/ZolDialogLookAndFeel.h"
#include "ui/lookandfeel/ZolTarrowLookAndFeel.h"
#include "ui/lookandfeel/ZolvexHitboxLNF.h"

#include <gtest/gtest.h>

namespace
{
// Angles are clockwise from twelve o'clock: position 0 is 1.25 pi (lower left), 0.5 is 2 pi
// (straight up) and 1 is 2.75 pi (lower right).
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f; // the editor's knob travel
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;

/** A knob face at twice the drawn size, transparent but for a red dot near its top edge. */
juce::Image markerFace()
{
    juce::Image face (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (face);
    g.setColour (juce::Colours::red);
    // Drawn at half size into a 100 by 100 image, the dot sits 40 pixels above the middle.
    g.fillEllipse (92.0f, 12.0f, 16.0f, 16.0f); // centre (100, 20): 80 px above the middle
    return face;
}

juce::Image solidThumb()
{
    juce::Image thumb (juce::Image::ARGB, 80, 48, true);
    // An opaque 80 by 48 block, which shows up as 40 by 24 once drawn at half size.
    thumb.clear (thumb.getBounds(), juce::Colours::orange);
    return thumb;
}

/** Centre of the pixels that are mostly red, or (-1, -1) when there are none. */
juce::Point<float> redCentroid (const juce::Image& image)
{
    double sumX = 0, sumY = 0;
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 128 && p.getRed() > 200 && p.getGreen() < 80)
            {
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }

    return count == 0 ? juce::Point<float> (-1.0f, -1.0f)
                      : juce::Point<float> ((float) (sumX / count), (float) (sumY / count));
}

/** Bounds of every pixel that is not transparent. */
juce::Rectangle<int> opaqueBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion (juce::Rectangle<int> (x, y, 1, 1));

    return bounds;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // Only a's size is walked; every caller passes two images of the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

struct LookAndFeels : ::testing::Test
{
    LookAndFeels()
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // The true makes the knob stop at each end instead of wrapping past it.
        slider.setRotaryParameters (startAngle, endAngle, true);
        slider.setBounds (0, 0, 100, 100);
    }

    juce::Image drawRotary (juce::LookAndFeel& lookAndFeel, float position)
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        // A rotary slider gets its position as a proportion from 0 to 1.
        lookAndFeel.drawRotarySlider (g, 0, 0, 100, 100, position, startAngle, endAngle, slider);
        return image;
    }

    juce::Image drawLinear (juce::LookAndFeel& lookAndFeel, juce::Rectangle<int> area, float position)
    {
        juce::Image image (juce::Image::ARGB, 60, 200, true);
        juce::Graphics g (image);
        // A linear slider gets its position in pixels, within the y range of the given area.
        lookAndFeel.drawLinearSlider (g,
                                      area.getX(),
                                      area.getY(),
                                      area.getWidth(),
                                      area.getHeight(),
                                      position,
                                      0.0f,
                                      1.0f,
                                      juce::Slider::LinearVertical,
                                      slider);
        return image;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Slider slider;
    // "blueBig" maps to the marker face, "slider" to the thumb and "black" to a null image.
    ZolTarrowLookAndFeel knobs { { { "blueBig", markerFace() }, { "slider", solidThumb() }, { "black", {} } } };
};
} // namespace

TEST_F (LookAndFeels, KnobFaceTurnsFromLowerLeftThroughTopToLowerRight)
{
    struct RotationCase
    {
        float position;
        juce::Point<float> marker; // the dot's centre, 40 px from the middle at half size
    };
    // The x and y offset of a point 40 pixels from the middle at 45 degrees.
    const auto r = 40.0f * std::sqrt (0.5f);
    // At 0.25 the angle is 1.25 pi + 0.25 * 1.5 pi = 1.625 pi, which is 0.375 pi to the left of
    // straight up.
    const RotationCase cases[] = {
        { 0.0f, { 50.0f - r, 50.0f + r } }, // about 7:30
        { 0.5f, { 50.0f, 10.0f } },         // straight up
        { 1.0f, { 50.0f + r, 50.0f + r } }, // about 4:30
        { 0.25f,
          { 50.0f - 40.0f * std::sin (juce::MathConstants<float>::pi * 0.375f),
            50.0f - 40.0f * std::cos (juce::MathConstants<float>::pi * 0.375f) } },
    };

    slider.getProperties().set ("knob_type", "blueBig");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "position " << c.position);
        const auto marker = redCentroid (drawRotary (knobs, c.position));
        // A pixel and a half of slack allows for resampling and anti-aliasing of the scaled dot.
        EXPECT_NEAR (marker.x, c.marker.x, 1.5f);
        EXPECT_NEAR (marker.y, c.marker.y, 1.5f);
    }
}

TEST_F (LookAndFeels, SlidersWithoutAKnownImageAreDrawnByTheStandardLookAndFeel)
{
    juce::LookAndFeel_V4 standard;

    // An empty key, a key with no image, one mapped to a null image and an unknown key all fall
    // back to the standard drawing.
    for (const auto* knobType : { "", "whiteSmall", "black", "unknown" }) // "black" is a null image here
    {
        SCOPED_TRACE (knobType);
        slider.getProperties().set ("knob_type", knobType);
        const auto ours = drawRotary (knobs, 0.3f);
        EXPECT_TRUE (sameImages (ours, drawRotary (standard, 0.3f)));
        // This makes sure the fallback really drew something, so two blank images cannot pass as
        // equal.
        EXPECT_FALSE (opaqueBounds (ours).isEmpty());
    }

    // With no knob_type at all, linear sliders fall back as well.
    slider.getProperties().remove ("knob_type");
    EXPECT_TRUE (
        sameImages (drawLinear (knobs, { 0, 0, 60, 200 }, 80.0f), drawLinear (standard, { 0, 0, 60, 200 }, 80.0f)));
}

TEST_F (LookAndFeels, ThumbIsDrawnAtHalfSizeAndNeverLeavesTheSliderBounds)
{
    struct ThumbCase
    {
        float position;
        int expectedTop;
    };
    // The thumb is centred across the area at x = 5 + (50 - 40) / 2 = 10; at position 100 its top
    // is 100 - 12 = 88, and it can go no lower than 10 + 171 - 24 = 157.
    const juce::Rectangle<int> area (5, 10, 50, 171); // the thumb is 40 x 24 once halved
    const ThumbCase cases[] = {
        { 10.0f, 10 },   // at the top end: flush with the top, not half above it
        { -50.0f, 10 },  // far above
        { 100.0f, 88 },  // centred on the position
        { 181.0f, 157 }, // at the bottom end: flush with the bottom
        { 400.0f, 157 }, // far below
    };

    slider.getProperties().set ("knob_type", "slider");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "position " << c.position);
        EXPECT_EQ (opaqueBounds (drawLinear (knobs, area, c.position)),
                   juce::Rectangle<int> (10, c.expectedTop, 40, 24));
    }

    // A rotary slider keyed "slider" passes its proportional position (0 to 1) as the pixel position, so the thumb
    // hugs the top edge.
    EXPECT_EQ (opaqueBounds (drawRotary (knobs, 0.9f)).getY(), 0);
}

TEST_F (LookAndFeels, MissingThumbImageDrawsNothing)
{
    // An empty image map, so "slider" finds no thumb.
    ZolTarrowLookAndFeel withoutImages { {} };
    slider.getProperties().set ("knob_type", "slider");
    EXPECT_TRUE (opaqueBounds (drawLinear (withoutImages, { 0, 0, 60, 200 }, 50.0f)).isEmpty());
}

TEST_F (LookAndFeels, HitBoxButtonShowsOnlyWhileHoveredOrPressed)
{
    ZolDialog::ZolvexHitboxLNF hitbox;
    juce::TextButton button ("logo");
    button.setBounds (0, 0, 128, 64);

    const auto draw = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 128, 64, true);
        juce::Graphics g (image);
        hitbox.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        hitbox.drawButtonText (g, button, highlighted, down);
        return image;
    };

    // Neither hovered nor pressed: not one pixel is drawn.
    EXPECT_TRUE (opaqueBounds (draw (false, false)).isEmpty());

    for (const auto& [highlighted, down] : { std::pair { true, false }, std::pair { false, true } })
    {
        const auto middle = draw (highlighted, down).getPixelAt (64, 32);
        // Hovered or pressed, the middle pixel has alpha 0xcc, and its colour channels are read
        // back premultiplied by that alpha.
        EXPECT_EQ (middle.getAlpha(), 0xcc);
        EXPECT_NEAR (middle.getRed(), 0x1c, 1); // premultiplied in the image
        EXPECT_NEAR (middle.getBlue(), 0x1c, 1);
    }
}

TEST_F (LookAndFeels, DialogFieldWithoutFocusHasNoOutline)
{
    ZolDialogLookAndFeel dialog;
    juce::TextEditor field;
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2d2d2d));
    field.setBounds (0, 0, 120, 40);

    juce::Image image (juce::Image::ARGB, 120, 40, true);
    juce::Graphics g (image);
    dialog.fillTextEditorBackground (g, 120, 40, field);
    dialog.drawTextEditorOutline (g, 120, 40, field);

    // A pixel just inside the top edge has exactly the fill colour, so no outline was drawn over
    // it.
    EXPECT_EQ (image.getPixelAt (60, 1), juce::Colour (0xff2d2d2d)); // the edge keeps the fill colour
    // The corner pixel stays transparent because the background is drawn with rounded corners.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);               // rounded corner
}

TEST_F (LookAndFeels, VerticalSliderThumbIsCentredOnThePosition)
{
    // Scale 0.5 draws the 80 by 48 thumb at 40 by 24.
    VerticalSliderLookAndFeel vertical (solidThumb(), 0.5f);

    for (const auto position : { 12.0f, 100.0f, 181.0f })
    {
        SCOPED_TRACE (testing::Message() << "position " << position);
        const auto drawn = opaqueBounds (drawLinear (vertical, { 5, 10, 50, 171 }, position));
        // The thumb is centred on the position and is not held inside the area: position 12 gives
        // a top of 0, above the area's top at 10, and 181 gives a top of 169, so the thumb reaches
        // past the area's bottom at 181.
        EXPECT_EQ (drawn, juce::Rectangle<int> (10, juce::roundToInt (position) - 12, 40, 24));
    }

    VerticalSliderLookAndFeel withoutImage ({}, 0.5f);
    // With a null image nothing is drawn at all.
    EXPECT_TRUE (opaqueBounds (drawLinear (withoutImage, { 5, 10, 50, 171 }, 100.0f)).isEmpty());
}
