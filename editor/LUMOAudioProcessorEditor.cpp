/*
 * Builds the editor window: look-and-feels and fonts, backgrounds, the knobs and sliders bound to
 * parameters through attachments, the top bar, the compressor switches, the info, developer and
 * about panels, then the meters and the bypass veil. The order matters: the change flag listener
 * comes before the slot state is read, both slot bases exist before the parameter listeners are
 * added, and after those listeners parameterChanged may run on other threads while construction
 * goes on. Layering is settled last, then the size, focus, key listener and timer, and the
 * destructor undoes each of these.
 */
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/EditorLayout.h"
#include "editor/ValueTexts.h"
#include "engine/ParameterIds.h"
#include "state/PresetManager.h"
#include "ui/EmbeddedImages.h"
#include "ui/Palette.h"
#include "ui/Typefaces.h"

namespace
{
// Reads the atomic raw value; a missing id counts as off, and anything above 0.5 as on.
bool rawSwitchIsOn (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    const auto* raw = apvts.getRawParameterValue (id);
    return raw != nullptr && raw->load() > 0.5f;
}
} // namespace

// vuMeter and grMeter are built from meterReadings, which must be declared before them in the
// class, since members are initialised in declaration order, not in the order written here.
LUMOAudioProcessorEditor::LUMOAudioProcessorEditor (LUMOAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p), presetManager (p.getPresetManager()),
      previousPresetButton ("<", getMontserratMediumFont (18.0f)),
      nextPresetButton (">", getMontserratMediumFont (18.0f)),
      presetDisplay ("Default", getMontserratMediumFont (17.0f)), slotAButton ("A", getMontserratMediumFont (18.0f)),
      slotBButton ("B", getMontserratMediumFont (18.0f)), infoButton ("+", getMontserratMediumFont (18.0f)),
      bypassButton ("BYP", getMontserratMediumFont (18.0f)), safeButton ("SAFE", getMontserratMediumFont (15.0f)),
      trafoButton ("TRAFO", getMontserratMediumFont (15.0f)),
      dualMonoButton ("DUAL MONO", getMontserratMediumFont (15.0f)),
      autoGainButton ("AUTO GAIN", getMontserratMediumFont (15.0f)),
      v3Button ("v3 OFF", getMontserratMediumFont (15.0f)), manualButton ("MANUAL", getMontserratMediumFont (15.0f)),
      websiteButton ("WEBSITE", getMontserratMediumFont (15.0f)),
      shortcutsButton ("SHORTCUTS", getMontserratMediumFont (15.0f)), meterReadings (p),
      vuMeter (meterReadings), grMeter (meterReadings)
{
    auto& apvts = audioProcessor.apvts;

    // Children without a look-and-feel of their own draw with the editor's.
    setLookAndFeel (&knobLookAndFeel);
    preloadEmbeddedFonts();
    // Owned here; the destructor releases it after the state menu callout.
    calloutLookAndFeel = std::make_unique<ZolDialog::TransparentCalloutLaf>();

    // Listening before the slots are read: a flag that changes, or a state a host restores, in between is told to the
    // window afterwards.
    audioProcessor.addChangeFlagListener (this);

    // Two slots, 0 and 1: their names and dirty flags are copied so the window can show them
    // without asking the processor each time.
    for (int slot = 0; slot < 2; ++slot)
    {
        slotNameCopy[(size_t) slot] = audioProcessor.getSlotPresetName (slot);
        slotDirtyCopy[(size_t) slot] = audioProcessor.isSlotDirty (slot);
    }

    // With no preset manager there is no list to build.
    if (presetManager != nullptr)
        rebuildPresetList();

    // The backgrounds are drawn at twice the window's size, for sharp pixels on high-density screens.
    backgroundImage.setImage (loadEmbeddedImage ("LUMO_BG_png"));
    // One image per entry of modeBackgrounds, paired by index in the loop below.
    modeBackgroundImages = { loadEmbeddedImage ("LUMO_BG_SKYBLUE_png"),
                             loadEmbeddedImage ("LUMO_BG_BLUE_png"),
                             loadEmbeddedImage ("LUMO_BG_PURPLE_png") };

    for (size_t i = 0; i < modeBackgrounds.size(); ++i)
    {
        auto& background = modeBackgrounds[i];
        addAndMakeVisible (background);
        // The backgrounds pass every click through to the controls above them.
        background.setInterceptsMouseClicks (false, false);
        background.setImage (modeBackgroundImages[i]);
        background.hideNow();
        background.toBack();
    }

    // The main knobs show their values by their parameters' text rules; the small white ones (Clarity, Tone, Depth)
    // get no formatter and keep the slider's own two-decimal text.
    const auto setupKnob = [this, &apvts] (InteractiveSlider& knob,
                                           std::unique_ptr<SliderAttachment>& attachment,
                                           const char* id,
                                           const char* style,
                                           float valueFontHeight) {
        setupMainKnob (knob, style);
        knob.valueFontBold = false;
        knob.valueFontHeight = valueFontHeight;
        // Held in the caller's member, so releaseAttachments can reset it in the destructor.
        attachment = std::make_unique<SliderAttachment> (apvts, id, knob);
        knob.textFromValue = ValueTexts::formatterFor (id);
    };

    // The big knobs: Input, Threshold and Release, then the cover that greys Release out in automatic mode.
    setupKnob (inputKnob, inputGainAttachment, ParamIds::inputGain, "blueBig", 26.0f);
    setupKnob (thresholdKnob, thresholdAttachment, ParamIds::threshold, "blueBig", 26.0f);
    setupKnob (releaseKnob, releaseMsAttachment, ParamIds::releaseMs, "blueBig", 26.0f);

    addChildComponent (releaseCover);
    releaseCover.setFillColour (juce::Colour (0xff808080));
    releaseCover.setVisible (false);
    // Starts hidden and fully transparent.
    releaseCover.setAlpha (0.0f);

    setupKnob (outputKnob, outputGainAttachment, ParamIds::outputGain, "blueBig", 26.0f);
    setupKnob (clarityKnob, clarityAttachment, ParamIds::clarity, "whiteSmall", 14.0f);
    setupKnob (toneKnob, tiltAttachment, ParamIds::tilt, "whiteSmall", 14.0f);
    setupKnob (depthKnob, depthAttachment, ParamIds::depth, "whiteSmall", 14.0f);

    // mixKnob is set up further down, but its colours can be given now and stay.
    for (auto* knob : { &clarityKnob, &toneKnob, &depthKnob, &mixKnob })
    {
        knob->setColour (juce::Slider::textBoxTextColourId, Palette::smallKnobText);
        knob->setColour (juce::CaretComponent::caretColourId, Palette::smallKnobText);
    }

    // Detail and Drive: vertical sliders with an image thumb whose value shows in the label under them.
    sliderThumbImage = loadEmbeddedImage ("LUMO_SLIDER_png");
    sliderLookAndFeel = std::make_unique<VerticalSliderLookAndFeel> (sliderThumbImage, 0.5f);

    const auto setupVerticalSlider = [this, &apvts] (InteractiveSlider& slider,
                                                     std::unique_ptr<SliderAttachment>& attachment,
                                                     const char* id,
                                                     juce::Label& label,
                                                     const char* name) {
        addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::LinearVertical);
        // Neither a text box nor a popup: the label below the slider shows the value.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setPopupDisplayEnabled (false, false, nullptr);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
        slider.setLookAndFeel (sliderLookAndFeel.get());
        slider.valueFontBold = true;
        slider.valueFontHeight = 13.0f;
        slider.drawsValueText = false;
        attachment = std::make_unique<SliderAttachment> (apvts, id, slider);

        addAndMakeVisible (label);
        label.setText (name, juce::dontSendNotification);
        label.setFont (getMontserratMediumFont (16.0f));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false, true, true); // double click edits; leaving the field discards the edit
        slider.attachValueLabel (&label);
        // The label is a member, so the reference stays valid; the destructor clears this
        // callback.
        label.onEditorShow = [this, &label] { prepareValueLabelEditor (label); };
    };
    setupVerticalSlider (detailSlider, detailAttachment, ParamIds::detail, detailLabel, "detail");
    detailSlider.textFromValue = [this] (double value) { return detailValueText (value); };
    // Hiding the label's editor hands its text to commitDetailText.
    detailLabel.onEditorHide = [this] { commitDetailText(); };

    setupVerticalSlider (driveSlider, driveAttachment, ParamIds::drive, driveLabel, "drive");
    driveSlider.textFromValue = [this] (double value) { return driveValueText (value); };
    // Same as Detail: the drive text from the label goes to commitDriveText.
    driveLabel.onEditorHide = [this] { commitDriveText(); };

    // The top bar.
    setupTopBarButton (previousPresetButton, false);
    setupTopBarButton (nextPresetButton, false);
    previousPresetButton.setWantsKeyboardFocus (false);
    nextPresetButton.setWantsKeyboardFocus (false);

    setupTopBarButton (presetDisplay, false);
    presetDisplay.justification = juce::Justification::centred;
    // buttonClicked reads this property to leave out the display's click flash.
    presetDisplay.getProperties().set ("isPresetDisplay", true);
    presetDisplay.lightText = true;
    // The preset list opens on the press, not on the release.
    presetDisplay.setTriggeredOnMouseDown (true);
    presetDisplay.setWantsKeyboardFocus (false);

    setupTopBarButton (slotAButton, false);
    setupTopBarButton (slotBButton, false);
    setupTopBarButton (infoButton, true);
    infoButton.setFont (getMontserratMediumFont (23.0f));
    setupTopBarButton (bypassButton, true);

    lightLiveSlotButton (liveSlot());
    slotAButton.onRightClick = [this] (const juce::MouseEvent& e) { slotMenuA (e); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent& e) { slotMenuB (e); };

    // Bypass has no branch in buttonClicked: the attachment alone drives the parameter.
    bypassOnAttachment = std::make_unique<ButtonAttachment> (apvts, ParamIds::bypassOn, bypassButton);

    for (auto* button : { &previousPresetButton, &nextPresetButton, &presetDisplay })
        button->lightText = true;

    // Runs after each button's own setup, so these settings apply to all of them.
    for (auto* button : topBarButtons())
    {
        button->outlineVisible = false;
        button->darkFill = true;
        button->highlightRing = false;
    }

    // "<", the display and ">" form one rounded bar, "A" and "B" another.
    previousPresetButton.setCornerRadii (12.0f, 0.0f, 0.0f, 12.0f);
    presetDisplay.setCornerRadius (0.0f);
    nextPresetButton.setCornerRadii (0.0f, 12.0f, 12.0f, 0.0f);
    slotAButton.setCornerRadii (12.0f, 0.0f, 0.0f, 12.0f);
    slotBButton.setCornerRadii (0.0f, 12.0f, 12.0f, 0.0f);
    infoButton.setCornerRadius (12.0f);
    bypassButton.setCornerRadius (12.0f);

    addChildComponent (presetFlashOverlay);
    presetFlashOverlay.setFillColour (juce::Colours::white);
    presetFlashOverlay.setCornerRadius (0.0f); // as the display's
    addChildComponent (slotFlashOverlay);
    slotFlashOverlay.setFillColour (juce::Colours::white);
    // The slot flash gets the same radius as the slot buttons' rounded corners.
    slotFlashOverlay.setCornerRadius (12.0f);

    // The compressor switches.
    for (auto* button : { &releaseModeButton, &detectorButton, &kneeButton })
    {
        addAndMakeVisible (*button);
        // These three switches toggle on click, and their attachments carry the new state to the
        // parameters.
        button->setClickingTogglesState (true);
    }

    detectorButton.getProperties().set ("invertToggleVisual", true);
    releaseModeButton.onClick = [this] { autoReleaseClicked(); };
    detectorButton.onClick = [this] { detectorClicked(); };
    kneeButton.onClick = [this] { kneeClicked(); };

    addAndMakeVisible (compressorTypeButton);
    compressorTypeButton.onClick = [this] { compressorTypeClicked(); };
    // The compressor type button has no attachment: the mode is stepped by compressorTypeClicked
    // or by the shortcut key.
    refreshCompressorTypeButton();
    autoReleaseAttachment = std::make_unique<ButtonAttachment> (apvts, ParamIds::autoRelease, releaseModeButton);
    detectorPeakAttachment = std::make_unique<ButtonAttachment> (apvts, ParamIds::detectorPeak, detectorButton);
    kneeHardAttachment = std::make_unique<ButtonAttachment> (apvts, ParamIds::kneeHard, kneeButton);
    // The refresh calls follow the attachments, which set each button's toggle state from its
    // parameter when they are built.
    refreshDetectorButton();
    refreshKneeButton();
    refreshReleaseModeButton();

    // The info and developer panels; the info panel reopens when the saved state says it was open.
    addChildComponent (infoPanel);
    addChildComponent (developerPanel);
    showInfoPanelAsStored();

    // No parameter and no attachment: buttonClicked steps the limiter choice and shows the new
    // mode.
    setupInfoPanelButton (safeButton, {}, "SAFE", nullptr);
    safeButton.setClickingTogglesState (false);
    safeButton.getProperties().set ("role", "clip");
    safeButton.lightText = false;
    safeButton.setTriggeredOnMouseDown (true);
    safeButton.setWantsKeyboardFocus (false);
    safeButton.setFont (getMontserratMediumFont (15.0f));
    infoPanel.addCaption ("limiter", EditorLayout::limiterCaption);

    infoPanel.addAndMakeVisible (trafoButton);
    // Also without an attachment: buttonClicked flips trafoOn inside one change gesture.
    trafoButton.addListener (this);
    trafoButton.roleColours = true;
    trafoButton.pinkHighlight = false;
    trafoButton.hideOutline();
    trafoButton.setCornerRadius (12.0f);
    trafoButton.lightText = true;
    trafoButton.setClickingTogglesState (true);
    trafoButton.setFont (getMontserratMediumFont (15.0f));
    const auto trafoOn = rawSwitchIsOn (apvts, ParamIds::trafoOn);
    // Seeded from the raw value without notification, so building the window changes no parameter.
    trafoButton.setToggleState (trafoOn, juce::dontSendNotification);
    trafoValue = trafoOn ? 1.0f : 0.0f;

    setupInfoPanelButton (dualMonoButton, ParamIds::dualMono, "DUAL MONO", &dualMonoAttachment);
    dualMonoButton.setFont (getMontserratMediumFont (15.0f));
    // The text follows the current state: "DUAL MONO" when on, "STEREO" when off.
    dualMonoButton.setButtonText (rawSwitchIsOn (apvts, ParamIds::dualMono) ? "DUAL MONO" : "STEREO");
    refreshDualMonoButton();

    setupInfoPanelButton (autoGainButton, ParamIds::autoGainOn, "AUTO GAIN", &autoGainOnAttachment);
    autoGainButton.setFont (getMontserratMediumFont (15.0f));

    developerPanel.addAndMakeVisible (v3Button);
    v3Button.addListener (this);
    // Not a toggle: buttonClicked flips the processor's flag and refreshV3Button redraws from it.
    v3Button.setClickingTogglesState (false);
    stylePanelButton (v3Button);
    v3Button.setFont (getMontserratMediumFont (15.0f));
    refreshV3Button();

    developerPanel.addAndMakeVisible (debugLabel);
    debugLabel.setFont (getMontserratMediumFont (10.0f));
    debugLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.88f));
    debugLabel.setJustificationType (juce::Justification::topLeft);
    // Passes clicks through; its text comes from the timer started at the end.
    debugLabel.setInterceptsMouseClicks (false, false);

    infoPanel.addAndMakeVisible (scHpfControl);
    // Value in hertz through the getter and setter; the begin and end callbacks bracket a drag as
    // one change gesture, as the knobs' attachments do.
    scHpfControl.setCallbacks ([this] { return scHpfGetValue(); },
                               [this] (float hertz) { scHpfSetValue (hertz); },
                               [this] { scHpfBeginGesture(); },
                               [this] { scHpfEndGesture(); });

    const auto setupFilterKnob = [this, &apvts] (InteractiveSlider& knob,
                                                 std::unique_ptr<SliderAttachment>& attachment,
                                                 const char* id,
                                                 juce::Label& label,
                                                 const char* name) {
        setupSmallKnob (knob);
        attachment = std::make_unique<SliderAttachment> (apvts, id, knob);
        knob.textFromValue = ValueTexts::formatterFor (id);
        setupSmallKnobLabel (label, name);
    };
    setupFilterKnob (hpfKnob, outputHpfAttachment, ParamIds::outputHpf, hpfLabel, "hpf");
    setupFilterKnob (mixKnob, mixAttachment, ParamIds::mix, mixLabel, "mix");
    setupFilterKnob (lpfKnob, outputLpfAttachment, ParamIds::outputLpf, lpfLabel, "lpf");

    // The about panel opens over everything; a click anywhere outside it closes it.
    addChildComponent (aboutPanel);
    aboutPanel.setOpaque (false);
    addChildComponent (dismissOverlay);
    dismissOverlay.onMouseDown = [this] (const juce::MouseEvent&) {
        // A click on the overlay closes the about panel only while it is open.
        if (aboutPanel.isVisible())
            toggleAboutPanel();
    };

    infoPanel.addAndMakeVisible (versionLabel);
    // The version comes from the build's version macro.
    versionLabel.setText (juce::String ("LUMO v") + LUMO_VERSION_STRING, juce::dontSendNotification);
    versionLabel.setFont (getMontserratBoldFont (16.0f));
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff4cb3ab));
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    // A failed embedded font is marked by a trailing "*" on the version text.
    if (anyEmbeddedFontFailed())
        versionLabel.setText (versionLabel.getText() + "*", juce::dontSendNotification);

    addAndMakeVisible (logoHitBox);
    logoHitBox.setButtonText ({});

    for (auto colourId : { juce::TextButton::buttonColourId,
                           juce::TextButton::buttonOnColourId,
                           juce::TextButton::textColourOffId,
                           juce::TextButton::textColourOnId })
        logoHitBox.setColour (colourId, juce::Colours::transparentBlack);

    logoHitBox.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = std::make_unique<ZolDialog::ZolvexHitboxLNF>();
    logoHitBox.setLookAndFeel (hitboxLookAndFeel.get());
    // The look-and-feel is released in the destructor after this button drops it.
    logoHitBox.onClick = [this] { toggleAboutPanel(); };

    const std::pair<BarButton*, const char*> aboutButtons[] = { { &manualButton, "manual" },
                                                                { &websiteButton, "website" },
                                                                { &shortcutsButton, "shortcut" } };

    for (const auto& [button, role] : aboutButtons)
    {
        aboutPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->hideOutline();
        button->lightText = false;
        button->roleColours = true;
        button->pinkHighlight = false;
        button->setCornerRadius (12.0f);
        button->setClickingTogglesState (false);
        // The role strings go into the buttons' properties.
        button->getProperties().set ("role", role);
    }

    manualButton.onClick = [this] { openManualPage(); };
    // These two act through their own callbacks; buttonClicked only flashes them, while the
    // shortcuts button is handled in buttonClicked itself.
    websiteButton.onClick = [this] { openWebsitePage(); };

    refreshShortcutsButton();
    refreshPresetDisplay();

    // Every parameter, the bypass included: the window follows them all.
    for (const auto* id :
         { ParamIds::inputGain, ParamIds::outputGain, ParamIds::threshold,  ParamIds::releaseMs, ParamIds::clarity,
           ParamIds::detail,    ParamIds::tilt,       ParamIds::depth,      ParamIds::mix,       ParamIds::outputHpf,
           ParamIds::outputLpf, ParamIds::scHpf,      ParamIds::drive,      ParamIds::safeMode,  ParamIds::autoRelease,
           ParamIds::trafoOn,   ParamIds::dualMono,   ParamIds::autoGainOn, ParamIds::bypassOn,  ParamIds::detectorPeak,
           ParamIds::kneeHard,  ParamIds::mode })
        listenedParameterIds.add (id);

    // Both slots need a base snapshot before the editor starts comparing against them.
    audioProcessor.ensureSlotBase (liveSlot());
    // The live slot first, then the other: 1 - liveSlot() maps 0 to 1 and 1 to 0.
    audioProcessor.ensureSlotBase (1 - liveSlot());

    // From here on parameterChanged may run on any thread while the constructor goes on.
    for (const auto& id : listenedParameterIds)
        if (apvts.getParameter (id) != nullptr)
            apvts.addParameterListener (id, this);

    for (auto* meter : std::initializer_list<juce::Component*> { &vuMeter, &grMeter })
    {
        addAndMakeVisible (meter);
        // The meters pass clicks to whatever lies under them.
        meter->setInterceptsMouseClicks (false, false);
    }

    // What other threads change is picked up at the meters' rate, on the wake-up the meters already cost.
    vuMeter.onTick = [this] { followOtherThreads(); };

    // Each toBack puts that background beneath all other children, so after the loop they sit
    // under every control, the last in the array lowest.
    for (auto& background : modeBackgrounds)
        background.toBack();

    addAndMakeVisible (bypassOverlay);
    // The veil passes clicks through; it only dims, at 0.8 alpha when bypassed, and is hidden at
    // zero alpha otherwise.
    bypassOverlay.setInterceptsMouseClicks (false, false);
    bypassOverlay.setFillColour (juce::Colours::black);
    bypassOverlay.setCornerRadius (0.0f);
    const auto bypassed = rawSwitchIsOn (apvts, ParamIds::bypassOn);
    bypassOverlay.setAlpha (bypassed ? 0.8f : 0.0f);
    bypassOverlay.setVisible (bypassed);
    // Brought above every child added so far without taking the focus.
    bypassOverlay.toFront (false);

    if (aboutPanel.isVisible())
        aboutPanel.toFront (false);

    // Raised after the veil, so an open info panel stays above it.
    if (infoPanel.isVisible())
        bringToFrontKeepingFocus (infoPanel);

    // setSize runs resized, so it comes after every child exists.
    setSize (EditorLayout::windowWidth, EditorLayout::windowHeight);

    showCompressorTypeBackground (compressorTypeIndex(), false);

    setWantsKeyboardFocus (true);

    // Only grabs the focus when the window is already on screen.
    if (isShowing()) // the host shows the window after construction and gives it the focus then
        grabKeyboardFocus();

    // The listener holds a safe pointer to the editor, so it does nothing once the editor is gone.
    keyListener = std::make_unique<ZolDialog::InfoKeyListener> (*this);
    addKeyListener (keyListener.get());

    showLimiterMode (limiterModeIndex());

    // 200 ms; the destructor stops this timer before anything else.
    startTimer (200); // feeds the developer panel's diagnostic text
}
