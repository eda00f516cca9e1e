#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/ValueTexts.h"
#include "engine/ParameterIds.h"
#include "ui/Typefaces.h"

#include <cmath>

juce::String LUMOAudioProcessorEditor::detailValueText (double value)
{
    return ValueTexts::detailTextForProportion (detailSlider.valueToProportionOfLength (value));
}

juce::String LUMOAudioProcessorEditor::driveValueText (double value)
{
    return ValueTexts::driveTextForProportion (driveSlider.valueToProportionOfLength (value));
}

double LUMOAudioProcessorEditor::parseDetailText (const juce::String& text, double fallback)
{
    const auto proportion = ValueTexts::detailProportionFromText (text);
    return proportion.has_value() ? detailSlider.proportionOfLengthToValue (*proportion) : fallback;
}

double LUMOAudioProcessorEditor::parseDriveText (const juce::String& text, double fallback)
{
    const auto proportion = ValueTexts::driveProportionFromText (text);
    return proportion.has_value() ? driveSlider.proportionOfLengthToValue (*proportion) : fallback;
}

void LUMOAudioProcessorEditor::prepareValueLabelEditor (juce::Label& label)
{
    // The value the user is about to type stays on show for a while after the edit.
    label.getProperties().set ("holdOverrideMs", 2500);

    // While the field is open the slider must leave the label alone: its value display and every value change
    // (automation included) write the label's text, and a label that gets a text closes its field and drops what was
    // typed. The commit attaches the label again. The label shows at full opacity, wherever its fade stood.
    sliderShowingIn (label).attachValueLabel (nullptr);
    label.setAlpha (1.0f);

    auto* editor = label.getCurrentTextEditor();

    if (editor == nullptr)
        return;

    // An empty, transparent field in the label's own colour and font, in place of the name.
    editor->setOpaque (false);

    for (auto id : { juce::TextEditor::backgroundColourId,
                     juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId,
                     juce::TextEditor::highlightColourId })
        editor->setColour (id, juce::Colours::transparentBlack);

    const auto textColour = label.findColour (juce::Label::textColourId);

    for (auto id : { (int) juce::TextEditor::textColourId,
                     (int) juce::TextEditor::highlightedTextColourId,
                     (int) juce::CaretComponent::caretColourId })
        editor->setColour (id, textColour);

    const auto font = getMontserratMediumFont (16.0f);
    editor->setJustification (juce::Justification::centred);
    editor->setFont (font);
    editor->setSelectAllWhenFocused (false);
    editor->setScrollbarsShown (false);
    editor->setCaretVisible (true);
    editor->setText ({}, false);
    editor->setCaretPosition (0);
    editor->grabKeyboardFocus();

    const auto topIndent = (int) std::round ((label.getHeight() - font.getHeight()) * 0.5f);
    editor->setIndents (0, juce::jmax (0, topIndent));
}

InteractiveSlider& LUMOAudioProcessorEditor::sliderShowingIn (juce::Label& label)
{
    return &label == &driveLabel ? driveSlider : detailSlider;
}

void LUMOAudioProcessorEditor::commitDetailText()
{
    detailSlider.attachValueLabel (&detailLabel);
    const auto text = detailLabel.getText().trim();
    const auto current = detailSlider.getValue();
    const auto typed = parseDetailText (text, current);

    if (typed != current || std::isnan (typed) || std::isnan (current))
        detailSlider.setValue (typed, juce::sendNotificationSync); // the attachment sets the parameter now

    detailSlider.showValue();
}

void LUMOAudioProcessorEditor::commitDriveText()
{
    driveSlider.attachValueLabel (&driveLabel);
    const auto text = driveLabel.getText().trim();
    const auto current = driveSlider.getValue();
    const auto typed = parseDriveText (text, current);

    if (typed != current || std::isnan (typed) || std::isnan (current))
        driveSlider.setValue (typed, juce::sendNotificationSync);

    driveSlider.showValue();
}

void LUMOAudioProcessorEditor::slotMenuA (const juce::MouseEvent&) { showStateMenu (0, slotAButton); }

void LUMOAudioProcessorEditor::slotMenuB (const juce::MouseEvent&) { showStateMenu (1, slotBButton); }

// The buttons' onClick runs after a toggling button has toggled and after its attachment has set the parameter.

void LUMOAudioProcessorEditor::autoReleaseClicked()
{
    flashButton (releaseModeButton, 0.4f);
    const auto isAuto = releaseModeButton.getToggleState();
    releaseModeButton.setButtonText (isAuto ? "auto" : "man");

    // The parameter change this click causes comes back through the asynchronous update; within the guard it must
    // not cut the cover's fade short.
    expectedAutoRelease = isAuto;
    autoReleaseGuardMs.arm (250);

    setReleaseKnobCovered (isAuto, true);
    releaseModeButton.repaint();
}

void LUMOAudioProcessorEditor::detectorClicked()
{
    flashButton (detectorButton, 0.4f);
    refreshDetectorButton();
}

void LUMOAudioProcessorEditor::kneeClicked()
{
    flashButton (kneeButton, 0.4f);
    refreshKneeButton();
}

void LUMOAudioProcessorEditor::compressorTypeClicked()
{
    flashButton (compressorTypeButton, 0.4f);

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (audioProcessor.apvts.getParameter (ParamIds::mode));

    if (mode == nullptr || mode->choices.isEmpty())
        return;

    // Steps "3A", "2A", "1B", "0C" and back to "3A".
    const auto count = mode->choices.size();
    const auto next = (mode->getIndex() + 1) % count;
    const auto target = count < 2 ? 0.0f : (float) next / (float) (count - 1);

    mode->beginChangeGesture();
    mode->setValueNotifyingHost (target);
    mode->endChangeGesture();

    refreshCompressorTypeButton();
}
