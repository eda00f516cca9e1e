#pragma once

#include "editor/LUMOAudioProcessorEditor.h"
#include "ui/dialogs/ZolStateMenu.h"

#include <map>

/** The editor's parts by name, for window tests that click them, read what they show and check where they sit. */
struct EditorTestAccess
{
    using Editor = LUMOAudioProcessorEditor;

    static std::map<juce::String, juce::Component*> components (Editor& e)
    {
        return {
            { "modeBackground0", &e.modeBackgrounds[0] },
            { "modeBackground1", &e.modeBackgrounds[1] },
            { "modeBackground2", &e.modeBackgrounds[2] },
            { "previousPresetButton", &e.previousPresetButton },
            { "presetDisplay", &e.presetDisplay },
            { "nextPresetButton", &e.nextPresetButton },
            { "slotAButton", &e.slotAButton },
            { "slotBButton", &e.slotBButton },
            { "infoButton", &e.infoButton },
            { "bypassButton", &e.bypassButton },
            { "thresholdKnob", &e.thresholdKnob },
            { "releaseKnob", &e.releaseKnob },
            { "releaseCover", &e.releaseCover },
            { "inputKnob", &e.inputKnob },
            { "outputKnob", &e.outputKnob },
            { "clarityKnob", &e.clarityKnob },
            { "toneKnob", &e.toneKnob },
            { "depthKnob", &e.depthKnob },
            { "detailSlider", &e.detailSlider },
            { "driveSlider", &e.driveSlider },
            { "detailLabel", &e.detailLabel },
            { "driveLabel", &e.driveLabel },
            { "kneeButton", &e.kneeButton },
            { "detectorButton", &e.detectorButton },
            { "compressorTypeButton", &e.compressorTypeButton },
            { "releaseModeButton", &e.releaseModeButton },
            { "grMeter", &e.grMeter },
            { "vuMeter", &e.vuMeter },
            { "bypassOverlay", &e.bypassOverlay },
            { "dismissOverlay", &e.dismissOverlay },
            { "logoHitBox", &e.logoHitBox },
            { "infoPanel", &e.infoPanel },
            { "developerPanel", &e.developerPanel },
            { "aboutPanel", &e.aboutPanel },
            { "dualMonoButton", &e.dualMonoButton },
            { "safeButton", &e.safeButton },
            { "trafoButton", &e.trafoButton },
            { "scHpfControl", &e.scHpfControl },
            { "autoGainButton", &e.autoGainButton },
            { "hpfKnob", &e.hpfKnob },
            { "mixKnob", &e.mixKnob },
            { "lpfKnob", &e.lpfKnob },
            { "hpfLabel", &e.hpfLabel },
            { "mixLabel", &e.mixLabel },
            { "lpfLabel", &e.lpfLabel },
            { "versionLabel", &e.versionLabel },
            { "v3Button", &e.v3Button },
            { "debugLabel", &e.debugLabel },
            { "manualButton", &e.manualButton },
            { "websiteButton", &e.websiteButton },
            { "shortcutsButton", &e.shortcutsButton },
            { "presetFlashOverlay", &e.presetFlashOverlay },
            { "slotFlashOverlay", &e.slotFlashOverlay },
            { "buttonFlashOverlay", &e.buttonFlashOverlay },
        };
    }

    static juce::Component& component (Editor& e, const juce::String& name)
    {
        const auto all = components (e);
        const auto found = all.find (name);
        jassert (found != all.end());
        return *found->second;
    }

    static InteractiveSlider& slider (Editor& e, const juce::String& name)
    {
        return dynamic_cast<InteractiveSlider&> (component (e, name));
    }

    static juce::Button& button (Editor& e, const juce::String& name)
    {
        return dynamic_cast<juce::Button&> (component (e, name));
    }

    static juce::Label& label (Editor& e, const juce::String& name)
    {
        return dynamic_cast<juce::Label&> (component (e, name));
    }

    static EphemeralOverlay& overlay (Editor& e, const juce::String& name)
    {
        return dynamic_cast<EphemeralOverlay&> (component (e, name));
    }

    static ImageFadeOverlay& modeBackground (Editor& e, int index) { return e.modeBackgrounds[(size_t) index]; }

    static bool isClosing (Editor& e) { return e.isClosing.load(); }
    static void armSlotSwitchGuard (Editor& e) { e.armSlotSwitchGuard(); }
    static bool isSlotDirtyCopy (Editor& e, int slot) { return e.slotDirtyCopy[(size_t) slot].load(); }
    /** An update asked for and not yet run: posted on the message thread, or left for the timer by another. */
    static bool isUpdatePending (Editor& e) { return e.isUpdatePending() || e.updateRequested.load(); }
    static void refreshZOrder (Editor& e) { e.refreshZOrder(); }
    static void setCurrentDialog (Editor& e, juce::Component* dialog) { e.currentDialog = dialog; }
    static juce::CallOutBox* stateMenu (Editor& e) { return e.stateMenuCallout.getComponent(); }

    /** The menu in the state menu's box; nullptr while none is open. */
    static ZolDialog::ZolStateMenu* stateMenuContent (Editor& e)
    {
        if (auto* box = stateMenu (e))
            for (auto* child : box->getChildren())
                if (auto* menu = dynamic_cast<ZolDialog::ZolStateMenu*> (child))
                    return menu;

        return nullptr;
    }

    static juce::CallOutBox* presetCallout (Editor& e) { return e.presetCallout.getComponent(); }
    static bool isSlotSwitchGuardActive (Editor& e) { return e.slotSwitchGuardMs.isActive(); }
    static juce::String slotNameCopy (Editor& e, int slot) { return e.slotNameCopy[(size_t) slot]; }
    static void setDeveloperPanelVisible (Editor& e, bool visible) { e.developerPanel.setVisible (visible); }

    // The preset list's own opening and closing, without the clicks and keys that lead there.
    static void showPresetCallout (Editor& e) { e.showPresetCallout(); }
    static void closePresetCallout (Editor& e) { e.closePresetCallout(); }

    // The about panel's own toggle: while the panel fades out, the click catcher over the window takes every press,
    // the logo's included, so no click can reopen it before the fade has ended.
    static void toggleAboutPanel (Editor& e) { e.toggleAboutPanel(); }

    // The preset flows' delete, which the callout does not offer while a factory preset is live.
    static void deleteCurrentPreset (Editor& e) { e.deleteCurrentPreset(); }

    // The side-chain control's four bindings, as the control itself calls them.
    static float scHpfGetValue (Editor& e) { return e.scHpfGetValue(); }
    static void scHpfSetValue (Editor& e, float hertz) { e.scHpfSetValue (hertz); }
};
