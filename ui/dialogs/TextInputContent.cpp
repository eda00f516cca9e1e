/*
 * Builds the one-line text prompts. The base constructor styles a brand label, title, message,
 * text field and two buttons, and routes Return in the field to onSubmit. The preset-name prompt
 * fixes its size at 640 by 224 and lays out its children in resized: a header band on top, the
 * buttons near the bottom, and the message and field centred in the space between.
 * makePresetNameContent returns that prompt owned by a unique pointer.
 */
#include "ui/dialogs/TextInputContent.h"

#include "ui/Palette.h"
#include "ui/Typefaces.h"
#include "ui/dialogs/DialogStyling.h"

namespace ZolDialog
{
namespace
{
constexpr float dialogFontHeight = 16.0f;
const juce::String brandText { "Zolvex |" };

constexpr int presetNameWidth = 640;
constexpr int presetNameHeight = 224;
constexpr int headerBand = 48; // a taller header than the confirmation's
constexpr int buttonWidth = 128;
constexpr int buttonHeight = 32;
constexpr int buttonBottomGap = 54;
constexpr int buttonPairWidth = 276;
constexpr int buttonStep = 148;
constexpr int fieldHeight = 32;
constexpr int fieldBlock = 68; // message, field and the gaps between them, centred between header and buttons

int max0 (int x) { return juce::jmax (0, x); }

// The field is single-line and Return does not start a new line, so Return reaches the field's
// return handling and the handler set in the constructor instead of editing the text.
void styleTextField (ZolDialogTextEditor& field, const juce::String& initialText)
{
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
    field.setFont (getMontserratMediumFont (dialogFontHeight));
    field.applyFontToAllText (getMontserratMediumFont (dialogFontHeight));
    field.setColour (juce::TextEditor::backgroundColourId, Palette::controlOffFill);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::highlightColourId, Palette::accentPink.withAlpha ((juce::uint8) 0x42));
    field.setColour (juce::CaretComponent::caretColourId, Palette::accentPink);
    field.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    field.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff383838));
    field.setJustification (juce::Justification::centred);

    // An empty initial text leaves the field as constructed.
    if (initialText.isNotEmpty())
        field.setText (initialText, juce::dontSendNotification);
}
} // namespace

TextInputContent::TextInputContent (const juce::String& title,
                                    const juce::String& message,
                                    const juce::String& initialText,
                                    const juce::String& confirmCaption)
    : confirmButton (confirmCaption, getMontserratMediumFont (dialogFontHeight)),
      cancelButton ("CANCEL", getMontserratMediumFont (dialogFontHeight))
{
    styleBrandLabel (brandLabel, brandText);
    styleHeaderLabel (titleLabel, title, getMontserratMediumFont (dialogFontHeight));
    styleMessageLabel (messageLabel, message);
    styleTextField (textEditor, initialText);
    styleDialogButton (confirmButton);
    styleDialogButton (cancelButton);

    // onSubmit is read only when Return is pressed, so the launcher may set it after construction;
    // while it is null, Return does nothing more.
    textEditor.returnHandler = [this] {
        if (onSubmit != nullptr)
        {
            const auto submit = onSubmit; // submitting may close the dialog
            submit();
        }
    };

    for (auto* child : std::initializer_list<juce::Component*> {
             &brandLabel, &titleLabel, &messageLabel, &textEditor, &confirmButton, &cancelButton })
        addAndMakeVisible (child);
}

PresetNameContent::PresetNameContent (const juce::String& title,
                                      const juce::String& message,
                                      const juce::String& initialText)
    : TextInputContent (title, message, initialText, "SAVE")
{
    // The overridden resized lays out the children once this size is applied.
    setSize (presetNameWidth, presetNameHeight);
}

void PresetNameContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // e is the header band, cut to the height when the content is shorter than 48; the header
    // labels sit 6 px in with 12 px less height, the brand as wide as its text and the title
    // taking the rest.
    const auto e = juce::jmin (h, headerBand);
    const auto headerWidth = max0 (w - 24);
    const auto headerHeight = max0 (e - 12);
    const auto brandWidth = juce::jmin (headerWidth, measureTextWidth (brandLabel.getText(), brandLabel.getFont()));
    brandLabel.setBounds (12, 6, brandWidth, headerHeight);
    titleLabel.setBounds (12 + brandWidth, 6, headerWidth - brandWidth, headerHeight);

    // At the default height of 224: buttonY = 170 and m = (170 - 48 - 68) / 2 = 27, so the message
    // sits at y 65 and the field at y 95; a content too short for the block gets m = 0.
    const auto buttonY = h - buttonBottomGap;
    const auto m = max0 ((buttonY - e - fieldBlock) / 2);
    messageLabel.setBounds (12, m + e - 10, headerWidth, 16);
    textEditor.setBounds (24, e + 20 + m, max0 (w - 48), fieldHeight);

    // The pair spans 276 px (two 128 px buttons with a 20 px gap) and is centred: at a width of
    // 640, x = 182 and the cancel button starts at 330.
    const auto x = (w - buttonPairWidth) / 2;
    confirmButton.setBounds (x, buttonY, buttonWidth, buttonHeight);
    cancelButton.setBounds (x + buttonStep, buttonY, buttonWidth, buttonHeight);
}

std::unique_ptr<PresetNameContent>
makePresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialText)
{
    return std::make_unique<PresetNameContent> (title, message, initialText);
}
} // namespace ZolDialog
