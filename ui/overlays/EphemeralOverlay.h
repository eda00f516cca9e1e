#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A translucent rounded shape that fades on its own 16 ms timer: a flash over a button (in, out, repeated), a veil
    that fades in and stays, or one that fades out and hides. It never takes the mouse. The fade clock counts 1/60 s
    per tick, whatever the real interval. Message thread. */
class EphemeralOverlay : public juce::Component, public juce::Timer
{
public:
    enum class Mode
    {
        flash = 0, // fade in, fade out, repeat
        show = 1,  // fade in and hold
        hide = 2   // fade out and hide
    };

    EphemeralOverlay();
    ~EphemeralOverlay() override;

    void setFillColour (juce::Colour colour);
    void setCornerRadius (float radius);
    void setCornerRadii (float topLeft, float topRight, float bottomRight, float bottomLeft);

    /** Fades from the current alpha to `opacity` over 150 ms and stays visible. */
    void show (float opacity);

    /** Fades from the current alpha to 0 over 150 ms, then hides; hides at once when already invisible. */
    void hide();

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The owner starts a flash by setting these: fadeMode flash, the fade lengths, targetOpacity, repeatCount,
    // elapsedSeconds 0, fadingOut false, startOpacity 0, alpha 0, visible, to front, then startTimer (16).
    Mode fadeMode = Mode::flash;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float targetOpacity = 0.2f;
    float startOpacity = 0.0f;
    float elapsedSeconds = 0.0f;
    bool fadingOut = false;
    int repeatCount = 0; // flashes still to run, counted down at the end of each fade-out
    std::array<float, 4> cornerRadii { 8.0f, 8.0f, 8.0f, 8.0f }; // top-left, top-right, bottom-right, bottom-left
    bool usePanelStyle = false;                                  // drawn as a dark panel when the radii are equal
    juce::Colour fillColour = juce::Colours::white.withAlpha ((juce::uint8) 0x33);

    static constexpr int timerIntervalMs = 16;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
