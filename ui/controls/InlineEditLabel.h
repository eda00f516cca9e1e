#pragma once

#include "ui/controls/InteractiveSlider.h"

/** The borderless, transparent field in which a number is typed over a knob; its text and caret take the knob's
    value-text colour and font. Owned by its slider while open. Message thread. */
class InteractiveSlider::InlineEditLabel : public juce::Label
{
public:
    InlineEditLabel (juce::Colour textColourToUse, const juce::Font& fontToUse);

    const juce::Colour textColour;
    const juce::Font font;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineEditLabel)
};
