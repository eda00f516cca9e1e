/*
 * Builds the text editor that the label opens for typing: every background, outline and selection
 * colour is cleared, the text and caret take the stored colour and font, and it stays on one line
 * with no border or scrollbars.
 */
#include "ui/controls/InlineEditLabel.h"

InteractiveSlider::InlineEditLabel::InlineEditLabel (juce::Colour textColourToUse, const juce::Font& fontToUse)
    : textColour (textColourToUse), font (fontToUse)
{
}

juce::TextEditor* InteractiveSlider::InlineEditLabel::createEditorComponent()
{
    auto* field = new juce::TextEditor();
    field->setOpaque (false);

    for (const auto id : { juce::TextEditor::backgroundColourId,
                           juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId,
                           juce::TextEditor::highlightColourId })
        field->setColour (id, juce::Colours::transparentBlack);

    // The casts are needed because these ids come from two different enum types, and one
    // initializer list needs a single element type.
    for (const auto id : { (int) juce::TextEditor::textColourId,
                           (int) juce::TextEditor::highlightedTextColourId,
                           (int) juce::CaretComponent::caretColourId })
        field->setColour (id, textColour);

    field->setJustification (juce::Justification::centred);
    field->setFont (font);
    field->applyFontToAllText (font);
    field->setSelectAllWhenFocused (false);
    field->setScrollbarsShown (false);
    field->setBorder ({ 0, 0, 0, 0 });
    field->setMultiLine (false);
    field->setReturnKeyStartsNewLine (false);
    field->setCaretVisible (false); // the slider shows it once the field is in place
    return field;
}
