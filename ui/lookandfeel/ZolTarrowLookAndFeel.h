#pragma once

#include "ui/lookandfeel/ZolGlobalLNF.h"

#include <map>

/** The editor's look-and-feel: rotary sliders drawn as a rotated knob image and linear sliders as a thumb image,
    both chosen by the slider's "knob_type" property ("black", "blueBig", "whiteSmall", "slider"). Sliders with no
    known image are drawn by LookAndFeel_V4. Message thread. */
class ZolTarrowLookAndFeel : public ZolGlobalLNF
{
public:
    /** With the embedded knob and thumb images. */
    ZolTarrowLookAndFeel();

    /** With images of one's own under the same keys (a test draws marker images this way). */
    explicit ZolTarrowLookAndFeel (std::map<juce::String, juce::Image> imagesByKey);

    void drawLinearSlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float minSliderPos,
                           float maxSliderPos,
                           juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float rotaryStartAngle,
                           float rotaryEndAngle,
                           juce::Slider& slider) override;

    /** The image stored under a key, or a null image. */
    juce::Image getImage (const juce::String& key) const;

private:
    std::map<juce::String, juce::Image> images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZolTarrowLookAndFeel)
};
