#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The flat push and toggle button of the window: per-corner rounding, its own text and font, and a highlight that
    fades in and out over 150 ms with the mouse. Colours come from a fixed scheme or, in role mode, from the set
    that the "role" property picks. A right click calls onRightClick instead of pressing the button. Message thread. */
class BarButton : public juce::Button, private juce::Timer
{
public:
    /** The fill, text and hover colours of one role-mode colour set. */
    struct ButtonColours
    {
        juce::Colour fill, text, hover;
    };

    BarButton (const juce::String& name, const juce::Font& font);
    ~BarButton() override;

    void setFont (const juce::Font& newFont);
    void setLitOverride (bool shouldLookLit);
    void hideOutline();
    void setCornerRadius (float radius);
    void setCornerRadii (float topLeft, float topRight, float bottomRight, float bottomLeft);

    /** Top-left, top-right, bottom-right, bottom-left: what a flash laid over the button follows. */
    const std::array<float, 4>& getCornerRadii() const noexcept { return cornerRadii; }

    /** Fades the highlight from where it is to the target (clamped to 0..1) over 150 ms. */
    void animateHighlightTo (float target);

    /** Fades the highlight to 1 while the mouse is over the button or a child, else to 0. */
    void refreshHighlight();

    /** Keeps the highlight after the mouse leaves while set. */
    void setHoverLock (bool shouldLock);

    float getHighlight() const noexcept { return highlight; }

    /** Width of the text as one line in the font, rounded up; 0 for an empty text. */
    static int measureText (const juce::Font& font, const juce::String& text);

    /** The text, or its longest prefix that fits maxWidth when followed by "..." (trailing spaces of the prefix
        dropped), or "..." alone when not even that fits; empty for an empty text or no room. */
    static juce::String truncateWithEllipsis (const juce::Font& font, const juce::String& text, int maxWidth);

    /** What a preset display shows in a text area of the given width: the name between two spaces, the name cut
        with an ellipsis when that does not fit. */
    static juce::String presetDisplayText (const juce::Font& font, const juce::String& name, int width);

    static ButtonColours modeColours (int modeIndex);
    static ButtonColours pinkToggleColours (bool lit);
    static ButtonColours tealToggleColours (bool lit);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress&) override { return false; } // keys go on to the window

    std::function<void (const juce::MouseEvent&)> onRightClick;

    bool outlineVisible = false;
    bool lightText = false;
    bool roleColours = false;
    bool pinkHighlight = false;
    bool darkFill = false;
    bool highlightRing = true;
    juce::Justification justification = juce::Justification::centred;
    int textPadding = 0;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void timerCallback() override;

    void paintDisabled (juce::Graphics& g);
    ButtonColours roleColourSet() const;
    void paintText (juce::Graphics& g, int inset);
    void fillShape (juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> area) const;
    void strokeShape (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float thickness) const;
    bool isMouseOverOrChild() const;

    juce::Font font;
    bool litOverride = false;
    std::array<float, 4> cornerRadii { 12.0f, 12.0f, 12.0f, 12.0f }; // top-left, top-right, bottom-right, bottom-left
    bool hoverLock = false;
    bool swallowNextMouseUp = false;
    float highlight = 0.0f;
    float highlightFrom = 0.0f;
    float highlightTo = 0.0f;
    juce::uint32 highlightStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
