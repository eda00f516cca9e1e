// Loading, saving, overwriting and deleting presets from the window, each with its dialogs.
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/PresetListing.h"
#include "editor/PresetSaveFailures.h"
#include "engine/ParameterIds.h"
#include "state/PresetManager.h"
#include "state/PresetNames.h"
#include "ui/dialogs/DialogLaunchers.h"

namespace
{
// Used when the requested file is missing, and loaded after a delete.
constexpr const char* defaultPreset = "Factory/Default";
// Proposed in the save dialog when the slot shows the default or nothing.
constexpr const char* proposedNameForDefault = "My Preset";

using SafeEditor = juce::Component::SafePointer<LUMOAudioProcessorEditor>;

// A missing parameter reads as off; any raw value above 0.5 reads as on.
bool rawSwitchIsOn (juce::AudioProcessorValueTreeState& state, const char* id)
{
    const auto* raw = state.getRawParameterValue (id);
    return raw != nullptr && raw->load() > 0.5f;
}

/** Runs a step of a flow later on the message thread, once whatever click started it has been handled, and only
    while the window exists. */
template <typename Step> void post (LUMOAudioProcessorEditor* editor, Step step)
{
    // The SafePointer is checked when the step runs, so a step posted before the window closed
    // does nothing; the step is captured by value.
    juce::MessageManager::callAsync ([safeEditor = SafeEditor (editor), step] {
        if (safeEditor != nullptr)
            step (*safeEditor);
    });
}
} // namespace

//==============================================================================
void LUMOAudioProcessorEditor::loadPreset (const juce::String& requestedReference)
{
    // presetLoading turns away a load that starts while another is still running, such as one set
    // off by the refreshes below.
    if (isClosing.load() || presetManager == nullptr || requestedReference.isEmpty() || presetLoading)
        return;

    presetLoading = true;
    // Clears the flag on every return path, the failed ones included.
    const juce::ScopeGuard loadingEnds { [this] { presetLoading = false; } };

    armSlotSwitchGuard(); // the load's own changes say nothing about the change mark

    const auto slot = (size_t) liveSlot();
    auto* bypass = audioProcessor.apvts.getParameter (ParamIds::bypassOn);
    // The bypass is read before the file is applied so that it can be put back afterwards.
    const auto wasBypassed = bypass != nullptr && bypass->getValue() > 0.5f;

    auto reference = requestedReference;
    auto file = presetManager->resolvePresetFile (reference);

    // reference is replaced too, so the slot records the preset that was actually loaded.
    if (! file.existsAsFile()) // gone since the list was scanned, or never there
    {
        const auto fallback = presetManager->resolvePresetFile (defaultPreset);
        if (fallback.existsAsFile())
        {
            reference = defaultPreset;
            file = fallback;
        }
    }

    // Neither file exists: only the window's copy of the name changes, and the processor's slot
    // name and base stay as they were.
    if (! file.existsAsFile())
    {
        slotNameCopy[slot] = defaultPreset;
        refreshPresetDisplay();
        return;
    }

    // The bypass is the user's, not the preset's: the file's own never reaches the parameter.
    if (! presetManager->loadPresetFile (file, PresetManager::BypassOnLoad::keepLive))
    {
        // Nothing was applied, so the slot keeps its name and its base: it still holds what it held.
        post (this, [] (LUMOAudioProcessorEditor& editor) {
            ZolDialog::showConfirmDialog (
                &editor, "Load Failed", "The preset file could not be read.", "OK", {}, nullptr);
        });
        return;
    }

    // The engine takes the new parameter values before the controls are redrawn from the state.
    audioProcessor.snapEngineToParameters();
    refreshControlsFromState();

    if (bypass != nullptr)
    {
        // Notifies the host only when the load actually moved the bypass away from its earlier
        // value.
        const auto target = wasBypassed ? 1.0f : 0.0f;
        if (bypass->getValue() != target)
            bypass->setValueNotifyingHost (target);
    }

    slotNameCopy[slot] = reference;
    audioProcessor.setSlotPresetName ((int) slot, reference);
    flashPresetDisplay();
    // Order matters here: the base is captured after the name is set, and the dirty flag is read
    // after that capture, so refreshPresetDisplay draws the mark from the fresh value.
    audioProcessor.captureSlotBase ((int) slot); // the loaded values are the slot's new base: it shows unchanged
    slotDirtyCopy[slot] = audioProcessor.isSlotDirty ((int) slot);
    refreshPresetDisplay();

    // Tells the host that the program and the parameter info changed, but not the non-parameter
    // state.
    audioProcessor.updateHostDisplay (juce::AudioProcessor::ChangeDetails()
                                          .withLatencyChanged (true)
                                          .withParameterInfoChanged (true)
                                          .withProgramChanged (true)
                                          .withNonParameterStateChanged (false));
}

void LUMOAudioProcessorEditor::refreshControlsFromState()
{
    auto& state = audioProcessor.apvts;

    // A preset may carry whether the info panel is open.
    showInfoPanelAsStored();

    showLimiterMode (limiterModeIndex());

    const auto trafoOn = rawSwitchIsOn (state, ParamIds::trafoOn);
    trafoValue = trafoOn ? 1.0f : 0.0f;
    trafoButton.setToggleState (trafoOn, juce::dontSendNotification);
    trafoButton.repaint();

    // The AUTO button is only updated when the parameter exists.
    if (state.getParameter (ParamIds::autoGainOn) != nullptr)
    {
        autoGainButton.setToggleState (rawSwitchIsOn (state, ParamIds::autoGainOn), juce::dontSendNotification);
        autoGainButton.repaint();
    }

    refreshDualMonoButton();
    refreshReleaseModeButton();
    refreshCompressorTypeButton();
    // The type index is clamped to 0..3 before it picks a background.
    showCompressorTypeBackground (juce::jlimit (0, 3, compressorTypeIndex()), true);
    refreshDetectorButton();
    refreshKneeButton();
    refreshZOrder();
}

//==============================================================================
void LUMOAudioProcessorEditor::requestSavePreset()
{
    closeStateMenu();

    if (isClosing.load())
        return;

    // The list is built lazily, so it exists before anything that looks a name up in it.
    if (! presetListBuilt)
        rebuildPresetList();

    // Posted so that the menu click is fully handled before the dialog opens.
    post (this, [] (LUMOAudioProcessorEditor& editor) { editor.promptSavePreset(); });
}

void LUMOAudioProcessorEditor::promptSavePreset()
{
    if (isClosing.load())
        return;

    const auto name = slotNameCopy[(size_t) liveSlot()];
    // Example: "User/Warm Bass" proposes "Warm Bass", while "Factory/Default" proposes "My
    // Preset".
    const auto initialText = name.isEmpty() || name == defaultPreset ? juce::String (proposedNameForDefault)
                                                                     : name.fromLastOccurrenceOf ("/", false, false);

    ZolDialog::showPresetNameDialog (this,
                                     "Save Preset",
                                     "Enter a name for the new preset",
                                     initialText,
                                     [safeThis = SafeEditor (this)] (int result, const juce::String& text) {
                                         if (safeThis != nullptr)
                                             safeThis->onSaveNameEntered (result, text);
                                     });
}

void LUMOAudioProcessorEditor::onSaveNameEntered (int result, const juce::String& text)
{
    if (isClosing.load())
        return;

    // Only result 1 means confirm; any other value is treated as a cancel.
    if (result != 1)
    {
        repaint();
        return;
    }

    juce::String cleanName, errorText;
    // errorText is not shown: every sanitising failure shows the invalidName message.
    if (! PresetManager::sanitisePresetName (text, cleanName, errorText))
    {
        const auto failure = PresetSaveFailure::forCode (PresetSaveResult::invalidName);
        ZolDialog::showConfirmDialog (this, failure.title, failure.text, "OK", {}, nullptr);
        repaint();
        return;
    }

    const auto target = presetManager != nullptr ? presetManager->presetFileForName (cleanName) : juce::File();
    // A name with no file behind it yet is saved at once, without asking to overwrite.
    if (target == juce::File() || ! target.existsAsFile())
    {
        savePresetNamed (cleanName);
        repaint();
        return;
    }

    ZolDialog::showConfirmDialog (this,
                                  "Overwrite Preset",
                                  "\"" + cleanName + "\" already exists. Overwrite it?",
                                  "OVERWRITE",
                                  "CANCEL",
                                  [safeThis = SafeEditor (this), cleanName] (int confirmed) {
                                      if (safeThis != nullptr)
                                          safeThis->onOverwriteConfirmed (confirmed, cleanName);
                                  });
}

void LUMOAudioProcessorEditor::onOverwriteConfirmed (int result, const juce::String& cleanName)
{
    if (isClosing.load())
        return;

    if (result == 1)
        savePresetNamed (cleanName);

    repaint();
}

void LUMOAudioProcessorEditor::savePresetNamed (const juce::String& cleanName)
{
    if (isClosing.load() || presetManager == nullptr)
        return;

    juce::String displayName;
    const auto result = presetManager->savePreset (cleanName, displayName);

    if (result.wasOk())
    {
        // The list is read again first, so the new file is listed when loadPreset and the display
        // look it up.
        rebuildPresetList();
        loadPreset (displayName); // the new file becomes the slot's preset and its base
        return;
    }

    // Any code other than ok is mapped to a title and text for the dialog.
    const auto failure = PresetSaveFailure::forCode (result.code);
    ZolDialog::showConfirmDialog (this, failure.title, failure.text, "OK", {}, nullptr);
}

//==============================================================================
void LUMOAudioProcessorEditor::deleteCurrentPreset()
{
    closeStateMenu();

    if (isClosing.load())
        return;

    if (! presetListBuilt)
        rebuildPresetList();

    // Uses the window's copy of the live slot's name.
    const auto name = slotNameCopy[(size_t) liveSlot()];

    if (name.isEmpty())
    {
        // The refusals are posted like the confirm, so each of them opens after the click.
        post (this, [] (LUMOAudioProcessorEditor& editor) { editor.showNoPresetSelected(); });
        return;
    }

    if (isFactoryPresetReference (name))
    {
        post (this, [] (LUMOAudioProcessorEditor& editor) { editor.showFactoryPresetNotDeletable(); });
        return;
    }

    // A folder beside User that only differs in letter case ("user"), or a preset lying directly in the root, is not
    // the user folder: the store deletes nothing there.
    if (presetManager == nullptr || ! presetManager->namesUserPreset (name))
    {
        post (this, [] (LUMOAudioProcessorEditor& editor) { editor.showPresetNotDeletable(); });
        return;
    }

    // The delete removes the file the list showed for the name, or nothing: which one that is is settled now, before
    // the dialog asks.
    const auto listed = listedFileOf (name);
    const auto leaf = PresetListing::displayNameOf (name);
    post (this,
          [leaf, name, listed] (LUMOAudioProcessorEditor& editor) { editor.confirmDeletePreset (leaf, name, listed); });
}

PresetFileIdentity LUMOAudioProcessorEditor::listedFileOf (const juce::String& reference)
{
    // A bare name is the user folder's preset, which the list shows under "User/".
    const auto find = [this, &reference]() -> const PresetListItem* {
        // A bare name such as "Warm" matches "User/Warm"; the first matching item wins.
        for (const auto& item : presetList)
            if (item.reference == reference
                || (! reference.containsChar ('/') && item.reference == "User/" + reference))
                return &item;
        return nullptr;
    };

    // Saved by another window since this list was read, say.
    if (find() == nullptr)
        rebuildPresetList();

    const auto* item = find();
    return item != nullptr ? item->identity : PresetFileIdentity {};
}

void LUMOAudioProcessorEditor::showPresetNotDeletable()
{
    // Each of these runs posted, after the window may have begun closing.
    if (! isClosing.load())
        ZolDialog::showConfirmDialog (
            this, "Delete Preset", "Only presets in the User folder can be deleted.", "OK", {}, nullptr);
}

void LUMOAudioProcessorEditor::showNoPresetSelected()
{
    if (! isClosing.load())
        ZolDialog::showConfirmDialog (
            this, "Delete Preset", "No preset selected. Select a preset to delete.", "OK", {}, nullptr);
}

void LUMOAudioProcessorEditor::showFactoryPresetNotDeletable()
{
    if (! isClosing.load())
        ZolDialog::showConfirmDialog (this, "Delete Preset", "Factory presets cannot be deleted.", "OK", {}, nullptr);
}

void LUMOAudioProcessorEditor::confirmDeletePreset (const juce::String& leaf,
                                                    const juce::String& reference,
                                                    const PresetFileIdentity& listed)
{
    if (isClosing.load())
        return;

    ZolDialog::showConfirmDialog (this,
                                  "Delete Preset",
                                  "Are you sure you want to permanently delete\n\"" + leaf + "\"?",
                                  "Delete",
                                  "Cancel",
                                  [safeThis = SafeEditor (this), reference, listed] (int result) {
                                      if (safeThis != nullptr)
                                          safeThis->onDeleteConfirmed (result, reference, listed);
                                  });
}

void LUMOAudioProcessorEditor::onDeleteConfirmed (int result,
                                                  const juce::String& reference,
                                                  const PresetFileIdentity& listed)
{
    if (isClosing.load())
        return;

    if (result == 1)
    {
        // With no preset manager the delete counts as refused.
        const auto outcome = presetManager != nullptr ? presetManager->deleteListedPreset (reference, listed)
                                                      : PresetManager::DeleteResult::refused;

        if (outcome == PresetManager::DeleteResult::changedOnDisk)
        {
            // Another file, or another folder, answers to the name now: the list is read again to show what is there.
            rebuildPresetList();
            // The display is refreshed after the list is read again, so a name that is no longer
            // listed falls back there.
            refreshPresetDisplay();
            ZolDialog::showConfirmDialog (
                this, "Delete Preset", "The preset changed on disk. Nothing was deleted.", "OK", {}, nullptr);
            return;
        }

        if (outcome != PresetManager::DeleteResult::deleted)
        {
            ZolDialog::showConfirmDialog (this, "Delete Preset", "Delete failed.", "OK", {}, nullptr);
            return;
        }

        rebuildPresetList();
        // Loading the default means the slot no longer names a file that is gone.
        loadPreset (defaultPreset);
    }

    // Repaints after a cancel and after a completed delete alike.
    repaint();
}
