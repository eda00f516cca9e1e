#pragma once

#include "editor/PresetListItem.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The bounds of one scan. People keep presets in a handful of folders, two or three deep; a link among them may lead
    anywhere, so without bounds the list could walk a whole file system before it opens. */
namespace PresetScanBounds
{
/** Folders entered below the root's own folders: "User/a/b/c/d/e/f/g/h" is the deepest folder listed. */
inline constexpr int deepestFolderBelowTopFolders = 8;

/** Folders entered in one scan: a hundred times a large collection's, and still read in a small part of a second. */
inline constexpr int foldersEntered = 2000;

/** Folder entries read in one scan, files and folders alike: a link to one huge folder costs no more than this. */
inline constexpr int entriesRead = 50000;

/** Presets listed: more than anyone scrolls through, few enough that sorting and grouping the list stays instant. */
inline constexpr int presetsListed = 5000;
} // namespace PresetScanBounds

/** A preset a walk found: its reference, the file and folder it was found as, and whether the reference is its file's
    name without our own suffix ("Kick" for "Kick.zol"), the spelling a reference finds first. */
struct FoundPreset
{
    juce::String reference;
    PresetFileIdentity identity;
    bool suffixCut = false;
};

/** Walks the folders below folder and appends every ".zol" file, its reference relative to root, to out; see
    PresetListing::scanPresetFolder. Returns what cut the walk short, if anything. */
PresetScanCut walkPresetFolders (const juce::File& folder, const juce::File& root, std::vector<FoundPreset>& out);
