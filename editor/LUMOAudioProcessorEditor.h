#pragma once

#include "editor/InfoKeyListener.h"
#include "editor/MillisecondGuard.h"
#include "editor/OneShotTimer.h"
#include "editor/PresetListItem.h"
#include "editor/ProcessorMeterReadings.h"
#include "plugin/LUMOAudioProcessor.h"
#include "ui/DownscaledImage.h"
#include "ui/controls/BarButton.h"
#include "ui/controls/ButtonAttachment.h"
#include "ui/controls/InteractiveSlider.h"
#include "ui/controls/ScHpfControl.h"
#include "ui/controls/SliderAttachment.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogPresenter.h"
#include "ui/lookandfeel/TransparentCalloutLaf.h"
#include "ui/lookandfeel/VerticalSliderLookAndFeel.h"
#include "ui/lookandfeel/ZolTarrowLookAndFeel.h"
#include "ui/lookandfeel/ZolvexHitboxLNF.h"
#include "ui/meters/GRLedBar.h"
#include "ui/meters/VULedBar.h"
#include "ui/overlays/ClickDismissOverlay.h"
#include "ui/overlays/EphemeralOverlay.h"
#include "ui/overlays/ImageFadeOverlay.h"
#include "ui/overlays/InfoPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class PresetManager;
struct StateClipboard;

/** The plug-in window: a fixed 832 x 480 editor that owns every control, overlay, panel, meter and look-and-feel it
    shows and refers only to its processor, the processor's parameter tree and its preset manager. Runs on the
    message thread, except parameterChanged, which runs on whatever thread changes a parameter. What another thread
    changes never reaches the window by a posted message: that thread only stores atomics, which the window picks up on
    every tick of its level meter (followOtherThreads).

    The implementation is split by flow: construction (LUMOAudioProcessorEditor.cpp), layout and painting
    (LayoutAndPainting.cpp), control texts and callbacks (ControlCallbacks.cpp), reactions to parameter and state
   changes (StateReactions.cpp), teardown (EditorTeardown.cpp), stacking order and callout tracking (ZOrder.cpp), the
    preset list, flows and display (PresetList.cpp, PresetFlows.cpp, PresetDisplay.cpp), embedded dialogs
    (DialogHosting.cpp), A/B slots (SlotFlows.cpp), keys and clicks (KeyCommands.cpp) and panels (PanelFlows.cpp). */
class LUMOAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::Button::Listener,
                                 public juce::AudioProcessorValueTreeState::Listener,
                                 public juce::AsyncUpdater,
                                 public juce::ComponentListener,
                                 public juce::Timer,
                                 public ChangeFlagNotifier::Listener,
                                 public ZolDialog::DialogPresenter
{
public:
    explicit LUMOAudioProcessorEditor (LUMOAudioProcessor& processor);
    ~LUMOAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    void buttonClicked (juce::Button* button) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void changeFlagChanged() override;
    void stateRestored() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void focusGained (FocusChangeType cause) override;
    void timerCallback() override;

    //==============================================================================
    // The embedded dialogs are shown inside this window.
    juce::Component& getPresenterComponent() noexcept override { return *this; }
    juce::Component* presentDialogHost (std::unique_ptr<juce::Component> host) override;
    void dismissDialogHost (juce::Component* host) override;

private:
    friend class ZolDialog::InfoKeyListener;
    friend struct EditorTestAccess; // window tests reach the controls to drive them with real events

    //==============================================================================
    // Layout and painting
    void setupMainKnob (InteractiveSlider& knob, const juce::String& knobType);
    void setupSmallKnob (InteractiveSlider& knob);
    void setupSmallKnobLabel (juce::Label& label, const juce::String& text);
    /** The seven buttons of the top bar. */
    std::array<BarButton*, 7> topBarButtons() noexcept
    {
        return { &previousPresetButton, &nextPresetButton, &presetDisplay, &slotAButton,
                 &slotBButton,          &infoButton,       &bypassButton };
    }

    /** The look the info and developer panels' buttons share: role colours, no outline, dark text. */
    static void stylePanelButton (BarButton& button);
    void setupInfoPanelButton (BarButton& button,
                               const juce::String& parameterId,
                               const juce::String& caption,
                               std::unique_ptr<ButtonAttachment>* attachment);
    void setupTopBarButton (BarButton& button, bool toggles);

    //==============================================================================
    // Control value texts and callbacks
    juce::String detailValueText (double value);
    juce::String driveValueText (double value);
    double parseDetailText (const juce::String& text, double fallback);
    double parseDriveText (const juce::String& text, double fallback);
    void prepareValueLabelEditor (juce::Label& label);
    InteractiveSlider& sliderShowingIn (juce::Label& label);
    void commitDetailText();
    void commitDriveText();
    void slotMenuA (const juce::MouseEvent& event);
    void slotMenuB (const juce::MouseEvent& event);
    void autoReleaseClicked();
    void detectorClicked();
    void kneeClicked();
    void compressorTypeClicked();

    //==============================================================================
    // Reactions to parameter and state changes
    void requestUpdate() noexcept;
    void followOtherThreads();

    /** The parameter attachments, in declaration order. */
    std::array<std::unique_ptr<SliderAttachment>*, 12> sliderAttachments() noexcept
    {
        return { &inputGainAttachment, &outputGainAttachment, &thresholdAttachment, &releaseMsAttachment,
                 &clarityAttachment,   &detailAttachment,     &tiltAttachment,      &depthAttachment,
                 &driveAttachment,     &outputHpfAttachment,  &mixAttachment,       &outputLpfAttachment };
    }

    std::array<std::unique_ptr<ButtonAttachment>*, 6> buttonAttachments() noexcept
    {
        return { &bypassOnAttachment, &dualMonoAttachment,     &autoGainOnAttachment,
                 &kneeHardAttachment, &detectorPeakAttachment, &autoReleaseAttachment };
    }

    void refreshKneeButton();
    void refreshDetectorButton();
    void refreshCompressorTypeButton();
    void refreshReleaseModeButton();
    void setReleaseKnobCovered (bool covered, bool animate);
    void refreshDualMonoButton();
    bool isStereoLayout() const;
    int limiterModeIndex() const;
    int compressorTypeIndex() const;
    void showLimiterMode (int index);
    void showCompressorTypeBackground (int index, bool fade);
    float scHpfGetValue();
    void scHpfSetValue (float hertz);
    void scHpfBeginGesture();
    void scHpfEndGesture();

    //==============================================================================
    // Teardown
    void removeButtonCallbacks();
    void releaseAttachments();
    void cancelOwnAnimations();

    //==============================================================================
    // Stacking order and callout tracking
    void refreshZOrder();
    void refreshTopBarHover();
    void bringToFrontKeepingFocus (juce::Component& target);

    //==============================================================================
    // Preset list and preset callout
    void rebuildPresetList();
    static PresetScanCut
    scanPresetFolder (const juce::File& folder, const juce::File& root, std::vector<juce::String>& out);
    static bool isFactoryPresetReference (const juce::String& reference);
    static bool splitPresetReference (const juce::String& reference, juce::String& folder, juce::String& leaf);
    PresetGroups groupPresetsByFolder() const;
    void showPresetCallout();
    void closePresetCallout();
    void togglePresetCallout();
    void armCalloutReopenGuard();
    bool isCalloutReopenBlocked() const;
    void stepPreset (int direction);

    //==============================================================================
    // Preset load, save, overwrite and delete
    void loadPreset (const juce::String& reference);
    void refreshControlsFromState();
    void requestSavePreset();
    void promptSavePreset();
    void onSaveNameEntered (int result, const juce::String& text);
    void onOverwriteConfirmed (int result, const juce::String& cleanName);
    void savePresetNamed (const juce::String& cleanName);
    void deleteCurrentPreset();
    void showNoPresetSelected();
    void showFactoryPresetNotDeletable();
    void showPresetNotDeletable();
    PresetFileIdentity listedFileOf (const juce::String& reference);
    void
    confirmDeletePreset (const juce::String& leaf, const juce::String& reference, const PresetFileIdentity& listed);
    void onDeleteConfirmed (int result, const juce::String& reference, const PresetFileIdentity& listed);

    //==============================================================================
    // Preset name display
    void refreshPresetDisplay();
    void flashPresetDisplay();

    //==============================================================================
    // Keyboard commands and button clicks
    void flashButton (juce::Button& button, float opacity);
    void refreshShortcutsButton();

    //==============================================================================
    // A/B slots and the state clipboard
    void armSlotSwitchGuard();
    void selectSlot (int slot);
    void copySlotToOther();
    void showStateMenu (int slot, BarButton& anchor);
    void closeStateMenu();
    bool copySlotToClipboard (int slot);
    bool pasteClipboardIntoSlot (int slot);
    bool resetSlot (int slot);
    void refreshSlot (int slot);
    void lightLiveSlotButton (int slot);
    void flashSlotButton (int slot);
    static StateClipboard& getStateClipboard();

    //==============================================================================
    // Panels and links
    void infoPanelToggled();
    void showInfoPanelAsStored();
    void toggleAboutPanel();
    void finishAboutPanelClose();
    void applyDeveloperPanelVisibility();
    void refreshV3Button();
    void openManualPage();
    void openWebsitePage();

    //==============================================================================
    int liveSlot() const noexcept { return audioProcessor.isSlotALive() ? 0 : 1; }

    /** What parameterChanged has recorded for the next asynchronous update; each is taken once per update. The
        change mark is not among them: the processor tells the window of its flag once the flag is stored. */
    struct PendingUpdates
    {
        std::atomic<bool> bypass { false }, safeMode { false }, dualMono { false }, trafo { false }, mode { false },
            detector { false }, knee { false }, autoRelease { false };
    };

    //==============================================================================
    // Declaration order is destruction order, reversed: look-and-feels before the components that use them, the
    // attachments after every control they bind.
    std::atomic<bool> isClosing { false }; // the audio thread reads it in parameterChanged
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId(); // read without JUCE's lock
    std::atomic<bool> updateRequested { false }; // by parameterChanged on another thread, for the meter's tick
    LUMOAudioProcessor& audioProcessor;
    std::atomic<int> openDialogCount { 0 };
    juce::Component::SafePointer<juce::Component> currentDialog;
    std::vector<std::unique_ptr<juce::Component>> dialogHosts;
    PresetManager* presetManager = nullptr;
    std::vector<PresetListItem> presetList;
    PresetScanCut presetListCut = PresetScanCut::none; // what cut the last scan short: the callout says so
    bool presetListBuilt = false;
    std::map<juce::String, bool> folderExpanded;
    bool presetLoading = false;
    std::array<juce::String, 2> slotNameCopy { "Factory/Default", "Factory/Default" };
    juce::Component::SafePointer<juce::CallOutBox> presetCallout;
    juce::String presetCalloutCurrent; // the live preset the open list ticks and offers to delete
    juce::Component::SafePointer<juce::CallOutBox> stateMenuCallout;
    std::vector<juce::Component::SafePointer<juce::CallOutBox>> closingStateMenus; // fading out, still ours to detach
    // After a callout shows or hides; ours, so that one still pending when the window closes goes with it.
    OneShotTimer topBarHoverRefresh { [this] { refreshTopBarHover(); } };
    MillisecondGuard calloutReopenGuardMs;
    DownscaledImage backgroundImage;
    std::array<juce::Image, 3> modeBackgroundImages;
    std::array<ImageFadeOverlay, 3> modeBackgrounds;
    ZolTarrowLookAndFeel knobLookAndFeel;
    juce::ComponentAnimator panelAnimator;
    std::unique_ptr<ZolDialog::TransparentCalloutLaf> calloutLookAndFeel;
    std::unique_ptr<ZolDialog::ZolvexHitboxLNF> hitboxLookAndFeel;
    EphemeralOverlay bypassOverlay;
    juce::Image sliderThumbImage;
    std::unique_ptr<VerticalSliderLookAndFeel> sliderLookAndFeel;
    juce::StringArray listenedParameterIds;
    std::array<std::atomic<bool>, 2> slotDirtyCopy {};
    MillisecondGuard slotSwitchGuardMs;
    PendingUpdates pendingUpdates;
    MillisecondGuard autoReleaseGuardMs;
    bool expectedAutoRelease = false;
    std::atomic<float> bypassValue { 0.0f };
    std::atomic<float> trafoValue { 0.0f };

    InteractiveSlider inputKnob, thresholdKnob, releaseKnob, outputKnob, toneKnob, clarityKnob, depthKnob, detailSlider,
        driveSlider, hpfKnob, mixKnob, lpfKnob;
    ScHpfControl scHpfControl;
    StyledButton kneeButton { "SOFT" }, detectorButton { "PEAK" }, compressorTypeButton { "3A" },
        releaseModeButton { "AUTO" };
    BarButton previousPresetButton, nextPresetButton, presetDisplay, slotAButton, slotBButton, infoButton, bypassButton;
    InfoPanel infoPanel, developerPanel, aboutPanel;
    ClickDismissOverlay dismissOverlay;
    juce::TextButton logoHitBox;
    BarButton safeButton, trafoButton, dualMonoButton, autoGainButton, v3Button;
    juce::Label debugLabel;
    bool developerPanelVisible = false;
    juce::Label versionLabel;
    BarButton manualButton, websiteButton, shortcutsButton;
    juce::Label hpfLabel, mixLabel, lpfLabel, detailLabel, driveLabel;
    EphemeralOverlay presetFlashOverlay, buttonFlashOverlay, slotFlashOverlay, releaseCover;

    std::unique_ptr<SliderAttachment> inputGainAttachment, outputGainAttachment, thresholdAttachment,
        releaseMsAttachment, clarityAttachment, detailAttachment, tiltAttachment, depthAttachment, driveAttachment,
        outputHpfAttachment, mixAttachment, outputLpfAttachment;
    std::unique_ptr<ButtonAttachment> bypassOnAttachment, dualMonoAttachment, autoGainOnAttachment, kneeHardAttachment,
        detectorPeakAttachment, autoReleaseAttachment;

    ProcessorMeterReadings meterReadings; // what both meters read: declared first, so it outlives them
    VULedBar vuMeter;
    GRLedBar grMeter;
    std::unique_ptr<ZolDialog::InfoKeyListener> keyListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LUMOAudioProcessorEditor)
};
