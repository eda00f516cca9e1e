#pragma once

#include "state/PresetFileIdentity.h"
#include "state/PresetSaveResult.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The preset store: the preset folders, the name rules, and saving, loading and deleting preset files against
    the live parameter tree. Built on the thread that creates the plug-in, then used on the message thread. */
class PresetManager
{
public:
    /** Creates the folders and brings the factory presets up to date before it returns. */
    PresetManager (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& productFolderName);

    /** The file a preset reference ("Factory/Default", "User/Name" or a bare user name) names, or an empty File
        when the reference is refused (see PresetNames::referencePath) or would point outside the preset folders. A
        bare name must exist: the user folder's file, else one lying directly in the preset root. A reference that
        keeps its own ".ZOL" suffix names that very file when it exists, since the preset list lists such files
        under their own names. Any text is read in time bounded by its length. */
    juce::File resolvePresetFile (const juce::String& reference) const;

    /** The user folder's file for a typed name (existence is not tested), or an empty File. */
    juce::File presetFileForName (const juce::String& name) const;

    /** See PresetNames::sanitisePresetName. */
    static bool sanitisePresetName (const juce::String& name, juce::String& cleanName, juce::String& errorText);

    /** Cleans name, writes the live state to the user folder and names the result ("User/" + clean name). */
    [[nodiscard]] PresetSaveResult savePreset (const juce::String& name, juce::String& displayName);
    [[nodiscard]] PresetSaveResult preparePresetTarget (const juce::File& target) const;
    [[nodiscard]] PresetSaveResult writePresetFile (const juce::File& target);

    /** Whether a load takes the bypass stored in the file or leaves the live bypass alone. */
    enum class BypassOnLoad
    {
        fromFile,
        keepLive
    };

    /** Applies a preset file's values to the live tree and says whether it did. A missing or unreadable file, or one
        whose root is not the tree's own type, changes nothing and gives false; the live tree's type never changes.
        With keepLive the file's bypass never reaches the parameter, not even for a moment. */
    [[nodiscard]] bool loadPresetFile (const juce::File& file, BypassOnLoad bypass = BypassOnLoad::fromFile);

    /** Sets every recognised parameter of the PARAM nodes found anywhere in tree; true when at least one was set. */
    bool applyParamNodes (const juce::ValueTree& tree);
    static void collectParamNodes (const juce::ValueTree& tree, juce::Array<juce::ValueTree>& nodes);

    /** Deletes a user preset by reference; refuses factory presets, folders, missing files and anything outside
        the user folder. The file's folder is opened once, and the file is looked at and removed through that handle,
        so a folder exchanged meanwhile cannot lead the removal anywhere else. */
    bool deleteUserPreset (const juce::String& reference);

    /** The reference names a file in the user folder: a preset deleteUserPreset would delete while it is there. */
    bool namesUserPreset (const juce::String& reference) const;

    enum class DeleteResult
    {
        deleted,
        refused,      // not a user preset, gone, or no file
        changedOnDisk // the reference now leads to another file, or through another folder, than the list showed
    };

    /** As deleteUserPreset, for a preset a list showed: removed only while its name still leads, through the folder
        the list found it in, to the very file the list showed. */
    DeleteResult deleteListedPreset (const juce::String& reference, const PresetFileIdentity& listed);

    /** Points at which a delete or a save can be held while the folders change around it: nothing runs there unless a
        caller sets it. */
    struct Seam
    {
        std::function<void()> beforeRemoval = {}; // a delete has checked its file and is about to remove it
        std::function<void()> beforeRename = {};  // a save's new contents are complete and about to replace the file
    };
    void setSeam (Seam newSeam) { seam = std::move (newSeam); }

    /** Writes the embedded presets into the factory folder, once per process. */
    void exportEmbeddedPresets();

    const juce::File& getPresetRoot() const noexcept { return presetRoot; }
    const juce::File& getFactoryFolder() const noexcept { return factoryFolder; }
    const juce::File& getUserFolder() const noexcept { return userFolder; }

private:
    struct AppliedNodes
    {
        bool anyApplied = false; // at least one value was set
        bool keptFound = false;  // the kept parameter had a value in the tree, left unapplied
    };
    AppliedNodes applyParamNodesKeeping (const juce::ValueTree& tree, const juce::String& keptId);
    DeleteResult deletePreset (const juce::String& reference, const PresetFileIdentity* listed);
    bool isUserFile (const juce::File& file) const;

    juce::AudioProcessorValueTreeState& apvts;
    juce::String productName;
    juce::File presetRoot, factoryFolder, userFolder;
    Seam seam;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
