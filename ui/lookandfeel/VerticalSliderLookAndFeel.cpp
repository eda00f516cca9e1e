/*
 * Draws a linear slider as its thumb image alone, scaled by the given factor, centred across the
 * slider's width and centred vertically on the slider position. The track, range ends, style and
 * slider arguments are not used.
 */
#include "ui/lookandfeel/VerticalSliderLookAndFeel.h"

VerticalSliderLookAndFeel::VerticalSliderLookAndFeel (const juce::Image& thumb, float scale)
    : thumbImage (thumb), thumbScale (scale)
{
}

void VerticalSliderLookAndFeel::drawLinearSlider (juce::Graphics& g,
                                                  int x,
                                                  int,
                                                  int width,
                                                  int,
                                                  float sliderPos,
                                                  float,
                                                  float,
                                                  juce::Slider::SliderStyle,
                                                  juce::Slider&)
{
    // Without a valid image, nothing is drawn.
    if (! thumbImage.isValid())
        return;

    const auto w = (float) thumbImage.getWidth() * thumbScale;
    const auto h = (float) thumbImage.getHeight() * thumbScale;
    // For example, a 40 by 20 image at scale 0.5 on a 30 px wide slider gives a 20 by 10 box at x
    // + 5, with its top at sliderPos - 5; the box is not kept inside the slider's height.
    const juce::Rectangle<float> area ((float) x + ((float) width - w) * 0.5f, sliderPos - h * 0.5f, w, h);

    if (! g.getClipBounds().isEmpty())
        g.drawImage (thumbImage, area, juce::RectanglePlacement::stretchToFit);
}
