#pragma once

#include "ui/DownscaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One image over the whole component at an opacity that jumps or fades over 150 ms (smoothstep). It stays visible
    at every opacity and never takes the mouse. Message thread. */
class ImageFadeOverlay : public juce::Component, public juce::Timer
{
public:
    ImageFadeOverlay();
    ~ImageFadeOverlay() override;

    void setImage (const juce::Image& newImage);
    void showNow();
    void hideNow();

    /** Fades from the opacity reached so far to the target (clamped to 0..1). */
    void fadeTo (float target);

    float getOpacity() const noexcept { return opacity; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    DownscaledImage image;
    float opacity = 0.0f;
    float fromOpacity = 0.0f;
    float toOpacity = 0.0f;
    juce::uint32 fadeStartCounter = 0;
    int fadeDurationMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageFadeOverlay)
};
