/*
 * Places every control of the fixed-size window, paints its background and gives knobs, labels and
 * buttons their shared setup. resized takes each rectangle from EditorLayout, then raises the top
 * bar, the overlays, any visible panel and the info-panel controls in a set sequence before
 * refreshZOrder has the last word; a later toFront wins, so that sequence is the stacking. The
 * setup helpers add a control either to the window or to infoPanel, tag it with named properties
 * and, for buttons, register the window as listener so buttonClicked sees their clicks.
 */
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/EditorLayout.h"
#include "ui/Typefaces.h"

void LUMOAudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // Only the top bar depends on the width; every other rectangle is a fixed EditorLayout
    // constant.
    const auto bar = EditorLayout::topBar (width);
    previousPresetButton.setBounds (bar.previousPreset);
    bypassButton.setBounds (bar.bypass);
    infoButton.setBounds (bar.info);
    slotBButton.setBounds (bar.slotB);
    slotAButton.setBounds (bar.slotA);
    nextPresetButton.setBounds (bar.nextPreset);
    presetDisplay.setBounds (bar.presetDisplay);

    thresholdKnob.setBounds (EditorLayout::thresholdKnob);
    releaseKnob.setBounds (EditorLayout::releaseKnob);
    // The cover copies the knob's bounds, so it has to follow the knob's setBounds above.
    releaseCover.setBounds (releaseKnob.getBounds());
    releaseCover.setCornerRadius (56.0f); // a circle over the 112-pixel knob
    releaseCover.repaint();

    // A shown cover is raised, without taking focus, to stay above the knob it hides; a hidden one
    // keeps its place.
    if (releaseCover.isVisible())
        releaseCover.toFront (false);

    inputKnob.setBounds (EditorLayout::inputKnob);
    outputKnob.setBounds (EditorLayout::outputKnob);
    clarityKnob.setBounds (EditorLayout::clarityKnob);
    toneKnob.setBounds (EditorLayout::toneKnob);
    depthKnob.setBounds (EditorLayout::depthKnob);
    detailSlider.setBounds (EditorLayout::detailSlider);
    driveSlider.setBounds (EditorLayout::driveSlider);
    detailLabel.setBounds (EditorLayout::detailLabel);
    driveLabel.setBounds (EditorLayout::driveLabel);

    kneeButton.setBounds (EditorLayout::styledButton (0));
    detectorButton.setBounds (EditorLayout::styledButton (1));
    compressorTypeButton.setBounds (EditorLayout::styledButton (2));
    releaseModeButton.setBounds (EditorLayout::styledButton (3));

    grMeter.setBounds (EditorLayout::grMeter);
    vuMeter.setBounds (EditorLayout::vuMeter);

    bypassOverlay.setBounds (EditorLayout::bypassOverlay (width, height));

    // The top bar is raised before the two overlays, so both of them end up drawn over it.
    for (auto* button : topBarButtons())
        button->toFront (false);

    presetFlashOverlay.toFront (false);
    bypassOverlay.toFront (false);

    // This raise is not the last: the bypass overlay is raised again further down and the info
    // panel once more after it.
    if (infoPanel.isVisible())
        bringToFrontKeepingFocus (infoPanel);

    if (developerPanel.isVisible())
        bringToFrontKeepingFocus (developerPanel);

    dismissOverlay.setBounds (0, 0, width, height);

    // Each background goes to the back in turn, so after the loop index 2 lies lowest and index 0
    // sits above the other two.
    for (auto& background : modeBackgrounds)
    {
        background.setBounds (0, 0, width, height);
        background.toBack();
    }

    logoHitBox.setBounds (EditorLayout::logoHitBox);
    aboutPanel.setBounds (EditorLayout::aboutPanel);
    manualButton.setBounds (EditorLayout::manualButton);
    websiteButton.setBounds (EditorLayout::websiteButton);
    shortcutsButton.setBounds (EditorLayout::shortcutsButton);

    infoPanel.setBounds (EditorLayout::infoPanel);
    dualMonoButton.setBounds (EditorLayout::dualMonoButton);
    safeButton.setBounds (EditorLayout::safeButton);
    trafoButton.setBounds (EditorLayout::trafoButton);
    scHpfControl.setBounds (EditorLayout::scHpfControl);
    autoGainButton.setBounds (EditorLayout::autoGainButton);
    hpfKnob.setBounds (EditorLayout::hpfKnob);
    mixKnob.setBounds (EditorLayout::mixKnob);
    lpfKnob.setBounds (EditorLayout::lpfKnob);
    hpfLabel.setBounds (EditorLayout::hpfLabel);
    mixLabel.setBounds (EditorLayout::mixLabel);
    lpfLabel.setBounds (EditorLayout::lpfLabel);
    versionLabel.setBounds (EditorLayout::versionLabel);

    developerPanel.setBounds (EditorLayout::developerPanel);
    v3Button.setBounds (EditorLayout::v3Button);
    debugLabel.setBounds (EditorLayout::debugLabel);

    // These raises leave keyboard focus where it was, unlike a plain toFront (true).
    for (auto* button : { &safeButton, &trafoButton, &dualMonoButton, &autoGainButton })
        bringToFrontKeepingFocus (*button);

    // toFront only reorders a component among its own parent's children, so this orders these
    // controls inside whichever parent holds them.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &hpfKnob, &mixKnob, &lpfKnob, &hpfLabel, &mixLabel, &lpfLabel, &scHpfControl })
        c->toFront (false);

    // Raised a second time so it covers everything raised since the first call; the info panel is
    // then put back above it.
    bypassOverlay.toFront (false);

    if (infoPanel.isVisible())
        bringToFrontKeepingFocus (infoPanel);

    refreshZOrder();
}

void LUMOAudioProcessorEditor::paint (juce::Graphics& g)
{
    // An invalid image means none was loaded; the fallback is the look-and-feel window colour,
    // darkened by 0.8.
    if (backgroundImage.getImage().isValid())
    {
        backgroundImage.draw (g, getLocalBounds());
        return;
    }

    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).darker (0.8f));
}

void LUMOAudioProcessorEditor::setupMainKnob (InteractiveSlider& knob, const juce::String& knobType)
{
    addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setWantsKeyboardFocus (false);
    // Small knobs set the same key to "whiteSmall".
    knob.getProperties().set ("knob_type", knobType);
    // true stops the knob at both ends, so dragging past the end angle never wraps round to the
    // start.
    knob.setRotaryParameters (EditorLayout::rotaryStartAngle, EditorLayout::rotaryEndAngle, true);
}

void LUMOAudioProcessorEditor::setupSmallKnob (InteractiveSlider& knob)
{
    // Small knobs are children of the info panel, so the bounds later given to them are in the
    // panel's coordinates, not the window's.
    infoPanel.addAndMakeVisible (knob);
    // Unlike the main knobs, these also follow horizontal drags.
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setWantsKeyboardFocus (false);
    knob.getProperties().set ("knob_type", "whiteSmall");
    knob.getProperties().set ("integerDisplay", true);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
    knob.setRotaryParameters (EditorLayout::rotaryStartAngle, EditorLayout::rotaryEndAngle, true);
    knob.valueFontHeight = 16.0f;
    knob.valueFontBold = false;
}

void LUMOAudioProcessorEditor::setupSmallKnobLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getMontserratMediumFont (16.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    // The label passes every click through to whatever lies beneath it.
    label.setInterceptsMouseClicks (false, false);
    infoPanel.addAndMakeVisible (label);
}

void LUMOAudioProcessorEditor::stylePanelButton (BarButton& button)
{
    button.roleColours = true;
    button.pinkHighlight = false;
    button.hideOutline();
    button.setCornerRadius (12.0f);
    button.lightText = false;
}

void LUMOAudioProcessorEditor::setupInfoPanelButton (BarButton& button,
                                                     const juce::String& parameterId,
                                                     const juce::String& caption,
                                                     std::unique_ptr<ButtonAttachment>* attachment)
{
    infoPanel.addAndMakeVisible (button);
    // The window hears the click as well as any attachment, so buttonClicked can react beyond the
    // parameter change.
    button.addListener (this);
    button.setButtonText (caption);
    button.setClickingTogglesState (true);
    stylePanelButton (button);

    // Both an attachment slot and a parameter id are needed; with either missing the button
    // toggles only its own state and no parameter stores it.
    if (attachment != nullptr && parameterId.isNotEmpty())
        *attachment = std::make_unique<ButtonAttachment> (audioProcessor.apvts, parameterId, button);
}

void LUMOAudioProcessorEditor::setupTopBarButton (BarButton& button, bool toggles)
{
    addAndMakeVisible (button);
    button.addListener (this);

    // A non-toggling button acts as a momentary press; its clicks still reach buttonClicked.
    if (toggles)
        button.setClickingTogglesState (true);
}
