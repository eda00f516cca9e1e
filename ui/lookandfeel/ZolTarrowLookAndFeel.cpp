/*
 * Draws sliders from images chosen by each slider's "knob_type" property. The "slider" type draws
 * a vertical thumb image kept inside the bounds, other keys draw a knob face turned to the value,
 * and a slider whose key has no valid image gets the stock JUCE drawing. The default constructor
 * loads four images under fixed keys; the other constructor takes any map.
 */
#include "ui/lookandfeel/ZolTarrowLookAndFeel.h"

#include "ui/EmbeddedImages.h"

namespace
{
// The type comes from the slider's own property set, so each slider component picks its look
// without a separate look-and-feel.
juce::String knobTypeOf (const juce::Slider& slider) { return slider.getProperties()["knob_type"].toString(); }
} // namespace

ZolTarrowLookAndFeel::ZolTarrowLookAndFeel()
    : ZolTarrowLookAndFeel ({ { "black", loadEmbeddedImage ("VARNO_KNOB_BLACK_png") },
                              { "blueBig", loadEmbeddedImage ("LUMO_KNOB_BLUE_png") },
                              { "whiteSmall", loadEmbeddedImage ("LUMO_KNOB_WHITR_png") },
                              { "slider", loadEmbeddedImage ("LUMO_SLIDER_png") } })
{
}

ZolTarrowLookAndFeel::ZolTarrowLookAndFeel (std::map<juce::String, juce::Image> imagesByKey)
    : images (std::move (imagesByKey))
{
}

juce::Image ZolTarrowLookAndFeel::getImage (const juce::String& key) const
{
    const auto found = images.find (key);
    // A key that is not in the map yields a null image, which the draw methods test with isValid
    // before drawing.
    return found != images.end() ? found->second : juce::Image();
}

void ZolTarrowLookAndFeel::drawLinearSlider (juce::Graphics& g,
                                             int x,
                                             int y,
                                             int width,
                                             int height,
                                             float sliderPos,
                                             float minSliderPos,
                                             float maxSliderPos,
                                             juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    // Other linear sliders get the stock drawing, and the slider's own style is passed instead of
    // the style argument.
    if (knobTypeOf (slider) != "slider")
    {
        LookAndFeel_V4::drawLinearSlider (
            g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, slider.getSliderStyle(), slider);
        return;
    }

    juce::ignoreUnused (style);
    const auto thumb = getImage ("slider");

    if (! thumb.isValid())
        return;

    // The image is drawn at half its pixel size (it is made at twice the size for a sharp picture) and kept inside
    // the slider's bounds at both ends of the travel.
    const auto w = (float) thumb.getWidth() / 2.0f;
    const auto h = (float) thumb.getHeight() / 2.0f;
    const auto left = (float) x + ((float) width - w) / 2.0f;
    const auto wantedTop = sliderPos - h / 2.0f;
    // The top is clamped between y and y + height - h. For example, with y 0, height 200, h 30 and
    // sliderPos 195, the wanted top of 180 becomes 170.
    const auto top = (float) y > wantedTop ? (float) y : juce::jmin ((float) (y + height) - h, wantedTop);

    g.drawImage (thumb, { left, top, w, h }, juce::RectanglePlacement::stretchToFit);
}

void ZolTarrowLookAndFeel::drawRotarySlider (juce::Graphics& g,
                                             int x,
                                             int y,
                                             int width,
                                             int height,
                                             float sliderPos,
                                             float rotaryStartAngle,
                                             float rotaryEndAngle,
                                             juce::Slider& slider)
{
    const auto key = knobTypeOf (slider);
    const auto image = getImage (key);

    // Any key without a valid image falls back to the stock rotary knob, including "slider" when
    // its image did not load.
    if (! image.isValid())
    {
        LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    if (key == "slider")
    {
        // The proportional position stands in for the thumb's pixel position, as the linear drawing expects.
        drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 1.0f, juce::Slider::LinearVertical, slider);
        return;
    }

    // The face is drawn pointing up and turned about its centre; it fills the smaller side of the bounds.
    const auto imageWidth = (float) image.getWidth();
    const auto imageHeight = (float) image.getHeight();
    // For example, a 200 by 200 image in 80 by 60 bounds is scaled by 0.3, so the face is 60 px
    // across.
    const auto scale = juce::jmin ((float) height / imageHeight, (float) width / imageWidth);
    // sliderPos runs proportionally here, so 0 gives the start angle and 1 the end angle.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The order matters: the image's centre is moved to the origin, then scaled and rotated about
    // it, then moved to the centre of the bounds; rotating before centring would swing the face
    // about its corner.
    const auto transform = juce::AffineTransform::translation (-imageWidth / 2.0f, -imageHeight / 2.0f)
                               .scaled (scale)
                               .rotated (angle)
                               .translated ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);

    // High-quality resampling is used because the face is scaled and turned through arbitrary
    // angles.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform);
}
