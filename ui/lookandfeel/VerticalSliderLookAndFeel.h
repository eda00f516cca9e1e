#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the Detail and Drive sliders: a thumb image centred on the slider position, nothing else (the track
    is part of the window's background). Message thread. */
class VerticalSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VerticalSliderLookAndFeel (const juce::Image& thumb, float scale);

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

private:
    juce::Image thumbImage;
    float thumbScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalSliderLookAndFeel)
};
