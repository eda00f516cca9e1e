// Negative values are painted with the true minus sign, as wide as the figures, while the texts the host and the
// saved state see keep their hyphen-minus.
#include "ui/TypographicMinus.h"

#include "ui/Typefaces.h"
#include "ui/controls/InteractiveSlider.h"

#include <gtest/gtest.h>

namespace
{
// A one-character string holding the typographic minus, used to build the expected painted texts.
const juce::String minus = juce::String::charToString (typographicMinus);

/** The width of the ink a text leaves, in pixels. */
float inkWidth (const juce::Font& font, const juce::String& text)
{
    // The width is taken from the bounding box of the glyph outlines, so the spacing around the
    // glyphs is not counted.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getWidth();
}

juce::Image paintSlider (InteractiveSlider& slider)
{
    // A cleared transparent image the size of the slider, so two equally sized sliders can be
    // compared pixel by pixel.
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (image);
    slider.paintEntireComponent (g, false);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Walks only a's dimensions, so b must be at least as large; both images come from sliders of
    // the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (TypographicMinus, OnlyTheSignOfANumberBecomesAMinus)
{
    struct Case
    {
        const char* text;
        juce::String painted;
    };
    // Per the cases, a hyphen turns into a minus only when a digit or point follows it and neither
    // a letter nor another hyphen comes before it.
    const Case cases[] = {
        { "-15.3 dB", minus + "15.3 dB" },
        { "-.5", minus + ".5" },
        { "20.0 dB", "20.0 dB" },
        { "OFF", "OFF" },
        { "0 to -3", "0 to " + minus + "3" },
        { "a-3", "a-3" }, // inside a word: a hyphen
        { "--3", "--3" }, // not a number's sign
        { "- 3", "- 3" }, // a dash standing alone
        { "-", "-" },
    };
    const auto font = getJostFont (26.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (withTypographicMinus (c.text, font), c.painted);
    }
}

TEST (TypographicMinus, MinusIsAsWideAsTheFiguresWhereTheHyphenIsADot)
{
    struct Case
    {
        const char* name;
        juce::Font font;
    };
    const Case cases[] = {
        { "big knobs, Jost Black 26", getJostFont (26.0f) },
        { "small knobs, Montserrat Medium 14", getMontserratMediumFont (14.0f) },
        { "meter scales, Montserrat Medium 16", getMontserratMediumFont (16.0f) },
        { "bold values, Montserrat Bold 13", getMontserratBoldFont (13.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without a minus glyph in the font, the width checks below would mean nothing, so the
        // case stops here.
        ASSERT_TRUE (fontHasGlyph (c.font, typographicMinus));
        const auto figure = inkWidth (c.font, "0");
        const auto hyphen = inkWidth (c.font, "-");
        const auto shown = withTypographicMinus ("-0", c.font);
        ASSERT_EQ (shown[0], typographicMinus);
        const auto painted = inkWidth (c.font, shown.substring (0, 1));
        // Example: for a figure 12 px wide, the hyphen must be under 6 px and the painted minus at
        // least 9 px.
        EXPECT_LT (hyphen, 0.5f * figure) << "the hyphen-minus is " << hyphen << " px, a figure " << figure;
        EXPECT_GE (painted, 0.75f * figure) << "the minus is " << painted << " px, a figure " << figure;
    }
}

TEST (TypographicMinus, ASliderPaintsTheMinusButKeepsTheHyphenInItsText)
{
    // The GUI initialiser must exist before the sliders are built and painted.
    juce::ScopedJuceInitialiser_GUI juce;
    InteractiveSlider stored, painted;
    // Both sliders get identical settings, so the only difference between them is their text
    // function.
    for (auto* slider : { &stored, &painted })
    {
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->getProperties().set ("knob_type", "blueBig");
        slider->valueFontHeight = 26.0f;
        slider->setRange (-40.0, 0.0);
        slider->setValue (-15.3, juce::dontSendNotification);
        slider->setSize (112, 112);
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    }
    stored.textFromValue = [] (double value) { return juce::String (value, 1) + " dB"; };
    // painted builds its text from -value (15.3) with the minus already in place, so the two
    // images match only if stored's hyphen is painted as a minus.
    painted.textFromValue = [] (double value) { return minus + juce::String (-value, 1) + " dB"; };

    EXPECT_EQ (stored.getTextFromValue (stored.getValue()), "-15.3 dB"); // what the host and the state see
    // showValue makes the value visible so that paintEntireComponent draws it.
    stored.showValue();
    painted.showValue();
    EXPECT_TRUE (samePixels (paintSlider (stored), paintSlider (painted)));
}
