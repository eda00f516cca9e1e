#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rounded toggle beside the knobs (knee, detector, compressor type, release mode). Its background and text
    follow the shown state, hover and press, and every change cross-fades over 150 ms (smoothstep). The property
    "invertToggleVisual" makes it show the opposite of its toggle state. Message thread. */
class StyledButton : public juce::Button, private juce::Timer
{
public:
    struct Colours
    {
        juce::Colour background, text;
    };

    explicit StyledButton (const juce::String& name);
    ~StyledButton() override;

    /** The colours the button fades to for its toggle state, "invertToggleVisual" and the given hover and press. */
    Colours targetColours (bool isHighlighted, bool isDown) const;

    /** The colours painted now (mid-fade, a blend). */
    Colours getCurrentColours() const noexcept { return { currentBackground, currentText }; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override;
    void advanceTransition();

    juce::Colour currentBackground, fromBackground, toBackground;
    juce::Colour currentText, fromText, toText;
    juce::uint32 transitionStartMs = 0; // UiClock milliseconds
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyledButton)
};
