#pragma once

#include "editor/PresetFolderWalk.h"
#include "editor/PresetListItem.h"

#include <juce_core/juce_core.h>

#include <vector>

/** How the window lists the preset files below the preset root: the scan, the factory test, the split of a reference
    into folder and name, the orders, the grouping by folder and the step to the previous or next preset. A preset
    reference is the file's path relative to the root, '/' between folders and without ".zol": "Factory/Default",
    "User/Drums/Kick". Pure functions apart from the scan, which reads the disk; message thread. */
namespace PresetListing
{
/** Appends the reference of every ".zol" file (any letter case) below folder, relative to root. Folders are entered
    recursively and links to folders are followed, but every real folder is listed once, under the road with the
    fewest links, then the shortest: a link back to one of its own parents lists nothing twice. The kernel's folders
    (/proc, /sys, /dev) are never entered, and the walk keeps within PresetScanBounds; what cut it short, if anything,
    is returned. Every folder is opened from the one it was found in, and known by its device and inode, so a link costs
    one open however deep it leads. A folder or file whose name no reference could lead back to
    (PresetNames::isListableName: a name that is not UTF-8, or one with a backslash, a ':' or white space at an end) is
    left out, a folder with all below it. Removes the temporary files of writes that died long before (unlocked, and
    older than staleTemporaryAgeSeconds) on the way, only in folders reached from root through folders alone, and
    through their own handles. */
PresetScanCut scanPresetFolder (const juce::File& folder, const juce::File& root, std::vector<juce::String>& out);

/** The presets below a root, and what cut the scan short, if anything. */
struct PresetListScan
{
    std::vector<PresetListItem> items;
    PresetScanCut cut = PresetScanCut::none;
};

/** Every preset below the root, in natural order of the reference; label = the whole reference. Each reference is
    listed once and loads the file it was listed for: a preset lying directly in the root under the name of a user
    preset is left out, since its bare name finds the user's. The root is created when it is missing. */
PresetListScan scanPresetList (const juce::File& presetRoot);

/** scanPresetList's presets alone. */
std::vector<PresetListItem> listPresets (const juce::File& presetRoot);

/** True for a reference with a '/' whose first five characters are not "User/" in any letter case. */
bool isFactoryPresetReference (const juce::String& reference);

/** folder = the text before the first '/', leaf = the text after the last; false when either would be empty. */
bool splitPresetReference (const juce::String& reference, juce::String& folder, juce::String& leaf);

/** The name a reference shows: its leaf, or the whole reference when it does not split. */
juce::String displayNameOf (const juce::String& reference);

/** Natural order, letter case ignored: "a9" before "a10". */
bool naturalLess (const juce::String& a, const juce::String& b);

/** Natural order of the lower-cased texts. */
bool presetReferenceLess (const juce::String& a, const juce::String& b);

/** presetReferenceLess on the labels, except that with defaultFirst "Factory/Default" comes before everything. */
bool presetItemLess (bool defaultFirst, const PresetListItem& a, const PresetListItem& b);

/** The list grouped by first folder, each group sorted (Default first in the folder "Factory"), label = the leaf.
    An empty list gives the one loose item "Factory/Default", so there is always something to show. */
PresetGroups groupPresetsByFolder (const std::vector<PresetListItem>& list);

/** The groups' folder names as the callout shows them: in presetReferenceLess order, "Factory" first. */
juce::StringArray orderedFolderNames (const PresetGroups& groups);

/** The index a step from the current preset lands on, wrapping around; a current preset missing from the list
    counts as the first. -1 for an empty list. */
int stepIndex (const std::vector<PresetListItem>& list, const juce::String& currentReference, int direction);
} // namespace PresetListing
