/*
 * Paints a still of the editor window from the artwork files on disk, redrawing each control the
 * way its component would, so the artwork can be judged in place. composeWindowPreview loads the
 * pictures and gives up with a null image if any is missing. It then draws onto one image under a
 * single scale transform, so every helper works in window pixels taken from the layout namespace.
 * The background goes down first and the rest is painted over it in turn: top bar, knobs and
 * readouts, thumbs and labels, styled buttons, meters.
 */
#include "tools/artwork/WindowPreview.h"

#include "tools/artwork/ArtworkColours.h"
#include "tools/artwork/ArtworkSet.h"
#include "tools/artwork/WindowLayout.h"
#include "ui/Typefaces.h"
#include "ui/TypographicMinus.h"

namespace lumo::artwork
{
namespace
{
using juce::Rectangle;
namespace lay = layout;

const juce::Colour ledOff { 0xff4c4c4c }; // an unlit LED, as the meters draw it

/** A knob as the window's look-and-feel draws it: the image scaled to fit and turned about its centre. */
void drawKnob (juce::Graphics& g, const juce::Image& image, Rectangle<int> bounds, float proportion)
{
    // The scale is the smaller of the two ratios, so the whole image fits the bounds without
    // stretching: a 224 x 224 picture in a 112 x 120 box gives min (120 / 224, 112 / 224) = 0.5.
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    const auto s = juce::jmin ((float) bounds.getHeight() / h, (float) bounds.getWidth() / w);
    const auto angle = lay::rotaryStartAngle + proportion * (lay::rotaryEndAngle - lay::rotaryStartAngle);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The image is first centred on the origin so that scaling and rotation act about its centre,
    // and only then moved to the centre of the bounds; rotating after that move would swing it
    // round the window's corner.
    g.drawImageTransformed (image,
                            juce::AffineTransform::translation (-w / 2.0f, -h / 2.0f)
                                .scaled (s)
                                .rotated (angle)
                                .translated (bounds.toFloat().getCentre()));
}

/** The value a knob shows while it is touched, where the knob draws it. */
void drawKnobValue (juce::Graphics& g,
                    Rectangle<int> bounds,
                    const juce::String& text,
                    const juce::Font& font,
                    float fontHeight,
                    juce::Colour colour)
{
    // The text box is the font height plus 6, centred vertically with integer division: a 26-pixel
    // font gives a 32-pixel box, whose top sits 40 below the top of bounds 112 high.
    const auto th = juce::roundToInt (fontHeight + 6.0f);
    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (withTypographicMinus (text, font),
                      0 + bounds.getX(),
                      bounds.getY() + (bounds.getHeight() - th) / 2,
                      bounds.getWidth(),
                      th,
                      juce::Justification::centred,
                      1);
}

/** A thumb as the Detail and Drive sliders draw it: half its image size, centred on the slider position, and
    clipped to the slider, which is narrower than the thumb. */
void drawThumb (juce::Graphics& g, const juce::Image& image, Rectangle<int> slider, float proportion)
{
    // Restores the clip on return, so the next thumb and everything drawn later are not cut to
    // this slider.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (slider);
    const auto travelTop = (float) (slider.getY() + lay::sliderTravelInset);
    const auto travelBottom = (float) (slider.getBottom() - lay::sliderTravelInset);
    // Measured up from the bottom, with 0 lowest and 1 highest: a slider at y 100 and 200 high
    // travels 112 to 288, so 0.65 puts the thumb's centre at 288 - 0.65 x 176 = 173.6.
    const auto position = travelBottom - proportion * (travelBottom - travelTop);
    const auto w = (float) image.getWidth() * 0.5f, h = (float) image.getHeight() * 0.5f;
    // Centred across the slider: the 80 x 48 image is drawn 40 x 24, so a 35-wide slider places it
    // 2.5 left of its own edge, and the clip trims the overhang.
    g.drawImage (
        image,
        Rectangle<float> ((float) slider.getX() + ((float) slider.getWidth() - w) * 0.5f, position - h * 0.5f, w, h),
        juce::RectanglePlacement::stretchToFit);
}

void drawLabel (juce::Graphics& g, Rectangle<int> bounds, const juce::String& text)
{
    g.setFont (getMontserratMediumFont (16.0f));
    g.setColour (juce::Colours::white);
    g.drawText (text, bounds, juce::Justification::centred, true);
}

void drawStyledButton (juce::Graphics& g, Rectangle<int> bounds, const juce::String& text, bool shownOn)
{
    g.setColour (shownOn ? colours::deepTeal : colours::toggleOffFill);
    g.fillRoundedRectangle (bounds.toFloat(), 12.0f);
    g.setFont (getMontserratMediumFont (18.0f));
    g.setColour (shownOn ? juce::Colours::white : colours::deepTeal);
    g.drawText (text, bounds, juce::Justification::centred, true);
}

void drawBarButton (juce::Graphics& g,
                    Rectangle<int> bounds,
                    const juce::String& text,
                    float fontHeight,
                    bool light,
                    float topLeft,
                    float topRight,
                    float bottomRight,
                    float bottomLeft)
{
    juce::Path shape;
    // One corner size is used, the largest given, and each corner is rounded just when its own
    // value is above zero: 12, 0, 0, 12 rounds the two left corners; addRoundedRectangle takes the
    // bottom corners left first, hence the swapped order.
    const auto corner = juce::jmax (topLeft, topRight, bottomRight, bottomLeft);
    const auto b = bounds.toFloat();
    shape.addRoundedRectangle (b.getX(),
                               b.getY(),
                               b.getWidth(),
                               b.getHeight(),
                               corner,
                               corner,
                               topLeft > 0.0f,
                               topRight > 0.0f,
                               bottomLeft > 0.0f,
                               bottomRight > 0.0f);
    g.setColour (colours::barButtonFill);
    g.fillPath (shape);
    g.setFont (getMontserratMediumFont (fontHeight));
    g.setColour (light ? colours::warmWhite : colours::darkText);
    g.drawText (text, bounds, juce::Justification::centred, true);
}

void drawTopBar (juce::Graphics& g)
{
    // The corner values do the grouping: only the outer corners of each group are rounded, while
    // "+" and "BYP" are rounded all round.
    drawBarButton (g, lay::previousPresetButton, "<", 18.0f, true, 12.0f, 0.0f, 0.0f, 12.0f);
    drawBarButton (g, lay::presetDisplay, " Default ", 17.0f, true, 0.0f, 0.0f, 0.0f, 0.0f);
    drawBarButton (g, lay::nextPresetButton, ">", 18.0f, true, 0.0f, 12.0f, 12.0f, 0.0f);
    drawBarButton (g, lay::slotAButton, "A", 18.0f, true, 12.0f, 0.0f, 0.0f, 12.0f);
    drawBarButton (g, lay::slotBButton, "B", 18.0f, false, 0.0f, 12.0f, 12.0f, 0.0f);
    drawBarButton (g, lay::infoButton, "+", 23.0f, false, 12.0f, 12.0f, 12.0f, 12.0f);
    drawBarButton (g, lay::bypassButton, "BYP", 18.0f, false, 12.0f, 12.0f, 12.0f, 12.0f);
}

/** The LED ladders as the meters paint them, with some LEDs lit. */
void drawMeter (juce::Graphics& g, Rectangle<int> bounds, bool fromTop, int litCount, juce::Colour lit)
{
    // The ladder is laid out for 276 pixels, 15 LEDs of 17 and 14 gaps of 1.5, and k shrinks it to
    // fit but never enlarges it: a box 278 high gives d = 276, k = 1 and a top of 1.
    const auto d = juce::jmax (0.0f, (float) bounds.getHeight() - 2.0f);
    const auto k = juce::jmin (d / 276.0f, 1.0f);
    const auto gap = 1.5f * k, led = 17.0f * k, pitch = led + gap;
    const auto top = (d - (14.0f * gap + 15.0f * led)) / 2.0f + 1.0f;
    const auto xL = (juce::jmax (0.0f, (float) bounds.getWidth() - 2.0f) - (2.0f * led + gap)) / 2.0f + 1.0f;
    const auto side = juce::jmax (0.0f, led - 0.16f);

    for (int i = 0; i < 15; ++i)
    {
        // With fromTop, LED 0 is the top one and the lit run grows downwards; otherwise LED 0 is
        // the bottom one and it grows upwards.
        const auto y = (fromTop ? (float) i : (float) (14 - i)) * pitch + top + 0.08f;
        for (const auto x : { xL, xL + led + gap })
        {
            const Rectangle<float> circle ((float) bounds.getX() + x + 0.08f, (float) bounds.getY() + y, side, side);
            // Every LED is first laid down unlit at alpha 0xe6, about 90 %, and a lit one is
            // painted over that.
            g.setColour (ledOff.withAlpha ((juce::uint8) 0xe6));
            g.fillEllipse (circle);
            if (i < litCount)
            {
                // Counting from the bottom, LED 14 takes the peak colour and 11 to 13 the accent
                // blue, the rest the given colour: with 12 lit, LEDs 0 to 10 take the given colour
                // and 11 turns blue.
                g.setColour (fromTop ? lit : (i == 14 ? colours::vuPeakLed : i >= 11 ? colours::accentBlue : lit));
                g.fillEllipse (circle);
            }
        }
    }
}
} // namespace

juce::Image composeWindowPreview (const juce::File& imageFolder, int compressorType, float scale)
{
    auto load = [&imageFolder] (const juce::String& name) {
        return juce::ImageFileFormat::loadFrom (imageFolder.getChildFile (name));
    };
    const auto names = backgroundFileNames();
    const auto background = load (names[0]);
    // Type 0 loads no second picture; 1 to 3 load the tinted background stored at that index of
    // the file names.
    const auto modeBackground = compressorType > 0 ? load (names[compressorType]) : juce::Image();
    const auto bigKnob = load ("LUMO_KNOB_BLUE.png");
    const auto smallKnob = load ("LUMO_KNOB_WHITR.png");
    const auto thumb = load ("LUMO_SLIDER.png");
    // Any picture missing or unreadable, including the tinted one when it was asked for, yields a
    // null image.
    if (! background.isValid() || (compressorType > 0 && ! modeBackground.isValid()) || ! bigKnob.isValid()
        || ! smallKnob.isValid() || ! thumb.isValid())
        return {};

    juce::Image window (juce::Image::RGB,
                        juce::roundToInt (lay::windowWidth * scale),
                        juce::roundToInt (lay::windowHeight * scale),
                        true);
    juce::Graphics g (window);
    g.addTransform (juce::AffineTransform::scale (scale));

    // The window paints the plain background at half size; a compressor type's background fades in over it.
    g.drawImageTransformed (background, juce::AffineTransform::scale (0.5f));
    // Stretched to fill the whole window; the saved state keeps the resampling change to this one
    // draw.
    if (modeBackground.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (modeBackground,
                     Rectangle<float> (0.0f, 0.0f, (float) lay::windowWidth, (float) lay::windowHeight),
                     juce::RectanglePlacement::fillDestination);
    }

    drawTopBar (g);

    // Readouts beside pointers at 9 and 3 o'clock, where a pointer could run into the text.
    drawKnob (g, bigKnob, lay::thresholdKnob, 0.1675f); // -33.3 dB of -40..0
    drawKnob (g, bigKnob, lay::releaseKnob, 0.0f);
    drawKnob (g, bigKnob, lay::inputKnob, 0.5f);
    drawKnob (g, bigKnob, lay::outputKnob, 0.8333f); // 20 dB of -30..30
    drawKnobValue (g, lay::thresholdKnob, "-33.3 dB", getJostFont (26.0f), 26.0f, juce::Colours::white);
    drawKnobValue (g, lay::outputKnob, "20.0 dB", getJostFont (26.0f), 26.0f, juce::Colours::white);

    drawKnob (g, smallKnob, lay::clarityKnob, 0.5f);
    drawKnob (g, smallKnob, lay::toneKnob, 0.8333f);  // 8 of -12..12
    drawKnob (g, smallKnob, lay::depthKnob, 0.1667f); // -16 of -24..24
    drawKnobValue (g, lay::toneKnob, "8.00", getMontserratMediumFont (14.0f), 14.0f, colours::smallKnobText);
    drawKnobValue (g, lay::depthKnob, "-16.00", getMontserratMediumFont (14.0f), 14.0f, colours::smallKnobText);

    drawThumb (g, thumb, lay::detailSlider, 0.0f);
    drawThumb (g, thumb, lay::driveSlider, 0.65f); // shown in its label as 65%
    drawLabel (g, lay::detailLabel, "detail");
    drawLabel (g, lay::driveLabel, "65%");

    const char* buttonTexts[] = { "soft", "peak", "three", "auto" };
    for (size_t i = 0; i < lay::styledButtons.size(); ++i)
        drawStyledButton (g, lay::styledButtons[i], buttonTexts[i], i == 3);

    // grMeter lights 6 LEDs from the top in teal; vuMeter lights 12 from the bottom, which reaches
    // the first blue LED.
    drawMeter (g, lay::grMeter, true, 6, colours::deepTeal);
    drawMeter (g, lay::vuMeter, false, 12, colours::warmWhite);
    return window;
}
} // namespace lumo::artwork
