#pragma once

#include "ui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small rounded field that shows and sets the side-chain high-pass frequency ("SC HPF: OFF", "SC HPF: 80hz").
    Drag it (right or up raises), turn the wheel over it, or double-click it to switch the filter off. It works in
    whole hertz through four callbacks; below 10 Hz is off. Colour and text changes cross-fade over 150 ms.
    Message thread. */
class ScHpfControl : public juce::Component, private juce::Timer
{
public:
    ScHpfControl() = default;
    ~ScHpfControl() override;

    /** Binds the control, shows the current value at once and starts the 16 ms timer that follows it. */
    void setCallbacks (std::function<float()> getFrequencyHz,
                       std::function<void (float)> setFrequencyHz,
                       std::function<void()> gestureStart,
                       std::function<void()> gestureEnd);

    /** The fill the control fades to for its value and whether the mouse is over it or dragging it. */
    juce::Colour targetColour() const;

    /** "SC HPF: OFF" below 10 Hz, else "SC HPF: " with the rounded frequency and "hz". */
    static juce::String textForFrequency (float hz);

    /** Off below 10, else rounded to whole hertz and clamped to 10..250; sets it and follows it. */
    void setFrequencyFromUser (float hz);

    void refreshState();
    void advanceAnimations();

    juce::Colour getCurrentFill() const noexcept { return currentFill; }
    const juce::String& getShownText() const noexcept { return shownText; }
    const juce::String& getPreviousText() const noexcept { return previousText; }
    float getTextFade() const noexcept { return textFade; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    float currentFrequency() const;

    std::function<float()> getFrequency;
    std::function<void (float)> setFrequency;
    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;
    bool hovering = false; // between mouseEnter and mouseExit
    bool dragging = false;
    float dragStartValue = 0.0f;
    juce::Colour currentFill = Palette::darkSurface; // until bound
    juce::Colour fromFill = Palette::darkSurface;
    juce::Colour targetFill = Palette::darkSurface;
    juce::String previousText;
    juce::String shownText { "SC HPF: OFF" };
    juce::uint32 colourFadeStartMs = 0; // UiClock milliseconds
    juce::uint32 textFadeStartMs = 0;
    float textFade = 1.0f;
    bool colourFading = false;
    bool textFading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScHpfControl)
};
