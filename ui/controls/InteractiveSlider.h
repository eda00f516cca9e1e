#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The knob and vertical slider of the window. It shows its value for a while whenever it is touched, either by
    cross-fading an attached label from the parameter's name to the value and back (label mode), or by painting
    the value over itself and fading it out (self-drawn mode). Shift drags finely; a double click opens a field in
    which a number can be typed. Message thread. */
class InteractiveSlider : public juce::Slider, public juce::Timer
{
public:
    class InlineEditLabel;

    InteractiveSlider();
    ~InteractiveSlider() override;

    /** Label mode with this label, or self-drawn mode with nullptr. The first name the label shows is kept and put
        back after every display. */
    void attachValueLabel (juce::Label* label);

    /** Shows the value, then lets it go after the "holdOverrideMs" hold (2500 ms when absent). */
    void showValue();

    /** Shows the value again for one second, but only while it is being shown already. */
    void flashValue();

    /** Closes an open inline field without taking its text and stops the display where it stands. */
    void cancelValueDisplay();

    /** The font of the value text: Jost for the big blue knobs, Montserrat otherwise. */
    juce::Font getValueFont() const;

    /** A typed number, or nothing when the text is not a plain decimal number. A ',' is read as the decimal point
        when there is no '.'; signs only in front; no exponents. Independent of the process locale. */
    static std::optional<double> parseNumber (const juce::String& text);

    int getDisplayPhase() const noexcept { return displayPhase; }
    /** The value is fully shown and its hold is being counted (it is not while the knob is held). */
    bool isHoldCounting() const noexcept { return displayPhase == 3 && holdStarted; }
    float getValueAlpha() const noexcept { return valueAlpha; }
    bool isMouseHeld() const noexcept { return mouseHeld; }
    bool isInlineEditActive() const noexcept { return inlineEditActive; }
    InlineEditLabel* getInlineEditor() const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    void timerCallback() override;

    std::function<juce::String (double)> textFromValue;
    bool drawsValueText = true;
    float valueFontHeight = 18.0f;
    bool valueFontBold = false;
    bool inputBlocked = false;
    bool disableOnMouseUp = false;

private:
    bool acceptsInput() const { return isEnabled() && ! inputBlocked; }
    juce::Label* liveLabel() const { return valueLabel.getComponent(); }
    juce::String valueText() const;
    void followShift (const juce::MouseEvent& e);
    void rememberMouseEvent (const juce::MouseEvent& e);

    void beginValueDisplay();
    void showValueTextNow();
    void restoreLabelName();
    void tickLabelMode (juce::Label& label);
    void tickSelfDrawn();

    void openInlineEditor();
    void commitInlineEdit (InlineEditLabel& label);
    void retire (InlineEditLabel& label);

    int dragPixels = 500;
    int fineDragPixels = 4000;
    bool mouseHeld = false;
    std::optional<juce::MouseEvent> lastMouseEvent;
    bool inlineEditActive = false;
    float valueAlpha = 0.0f;
    juce::Component::SafePointer<juce::Label> valueLabel;
    juce::String savedLabelName;
    juce::Component::SafePointer<InlineEditLabel> inlineEditor;
    std::unique_ptr<InlineEditLabel> ownedInlineEditor;
    std::vector<std::unique_ptr<InlineEditLabel>> retiredEditors; // deleted once their editor has fully closed

    int displayPhase = 0; // 0 idle, 1 name fading out, 2 value fading in, 3 value held, 4 value fading out, 5 name in
    juce::uint32 phaseStartMs = 0;
    bool holdStarted = false;
    int nameFadeOutMs = 100;
    int valueFadeInMs = 50;
    int holdMs = 2500;
    int valueFadeOutMs = 100;
    int nameFadeInMs = 50;

    int selfDrawnHoldMs = -1;
    bool fadeStarted = false;
    juce::uint32 fadeStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
