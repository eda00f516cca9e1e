/*
 * Builds the editor's preset list from a folder walk, then orders, groups and steps through it.
 * scanPresetList makes sure the root exists, walks it with walkPresetFolders, folds references
 * that name the same file into one entry, drops root presets hidden by a User preset of the same
 * name, and sorts the result naturally. groupPresetsByFolder splits the items by their first
 * folder and sorts each group case-insensitively, with Factory/Default first in the Factory group.
 * orderedFolderNames puts Factory first among the folders, and stepIndex wraps around the list in
 * either direction.
 */
#include "editor/PresetListing.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
constexpr const char* factoryFolderName = "Factory";
constexpr const char* defaultReference = "Factory/Default";
} // namespace

namespace PresetListing
{
// Keeps only the references, in the order the walk found them; identities and suffixCut are
// dropped, and the walk's cut is passed on unchanged.
PresetScanCut scanPresetFolder (const juce::File& folder, const juce::File& root, std::vector<juce::String>& out)
{
    std::vector<FoundPreset> found;
    const auto cut = walkPresetFolders (folder, root, found);
    for (auto& preset : found)
        out.push_back (std::move (preset.reference));
    return cut;
}

PresetListScan scanPresetList (const juce::File& presetRoot)
{
    // The result of createDirectory is ignored: if the root is still not a folder,
    // walkPresetFolders returns none and the list comes out empty.
    if (presetRoot.getFullPathName().isEmpty() || ! presetRoot.exists())
        (void) presetRoot.createDirectory();

    std::vector<FoundPreset> presets;
    PresetListScan scan;
    scan.cut = walkPresetFolders (presetRoot, presetRoot, presets);

    // Each entry must load its own file. Two files that a reference names alike ("Kick.ZOL" and "Kick.ZOL.zol") are
    // one entry, the one the reference finds: the file named by the reference and our suffix. A bare name finds the
    // user preset of that name before one lying directly in the root, so such a root preset is left out.
    std::set<juce::String> found;
    for (const auto& preset : presets)
        found.insert (preset.reference);
    std::map<juce::String, size_t> listed;
    scan.items.reserve (presets.size());
    for (const auto& [reference, identity, suffixCut] : presets)
    {
        // For example, a root "Kick" is skipped when "User/Kick" was also found, because the bare
        // name loads the user preset.
        if (! reference.containsChar ('/') && found.count ("User/" + reference) > 0)
            continue;

        // A repeated reference keeps the first entry's place. Its identity is replaced only by a
        // file whose suffix was cut. For example, "Kick.ZOL.zol" gives the reference "Kick.ZOL",
        // which wins over the file "Kick.ZOL" itself.
        if (const auto [entry, isNew] = listed.emplace (reference, scan.items.size()); ! isNew)
        {
            if (suffixCut)
                scan.items[entry->second].identity = identity;
            continue;
        }
        scan.items.push_back ({ reference, reference, isFactoryPresetReference (reference), identity });
    }

    // This order is case-sensitive, unlike presetReferenceLess, which lowercases both sides first.
    std::sort (scan.items.begin(), scan.items.end(), [] (const auto& a, const auto& b) {
        return naturalLess (a.reference, b.reference);
    });
    return scan;
}

std::vector<PresetListItem> listPresets (const juce::File& presetRoot) { return scanPresetList (presetRoot).items; }

bool isFactoryPresetReference (const juce::String& reference)
{
    // Backslashes count as separators. Any reference with a folder part outside "User/" (compared
    // without case) is factory, so "Drums/Kick" is factory and a loose "Kick" is not.
    const auto r = reference.replaceCharacter ('\\', '/');
    return r.containsChar ('/') && ! r.substring (0, 5).equalsIgnoreCase ("User/");
}

bool splitPresetReference (const juce::String& reference, juce::String& folder, juce::String& leaf)
{
    // Rejects references with no slash (-1), a leading slash (0) or a trailing slash. The folder
    // is the text before the first slash and the leaf the text after the last: "User/Drums/Kick"
    // gives "User" and "Kick".
    const auto firstSlash = reference.indexOfChar ('/');
    if (firstSlash < 1 || firstSlash == reference.length() - 1)
        return false;

    folder = reference.substring (0, firstSlash);
    leaf = reference.fromLastOccurrenceOf ("/", false, false);
    return folder.isNotEmpty() && leaf.isNotEmpty();
}

juce::String displayNameOf (const juce::String& reference)
{
    juce::String folder, leaf;
    return splitPresetReference (reference, folder, leaf) ? leaf : reference;
}

bool naturalLess (const juce::String& a, const juce::String& b) { return a.compareNatural (b) < 0; }

bool presetReferenceLess (const juce::String& a, const juce::String& b)
{
    return naturalLess (a.toLowerCase(), b.toLowerCase());
}

bool presetItemLess (bool defaultFirst, const PresetListItem& a, const PresetListItem& b)
{
    if (defaultFirst)
    {
        const auto aIsDefault = a.reference == defaultReference;
        const auto bIsDefault = b.reference == defaultReference;
        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }
    return presetReferenceLess (a.label, b.label);
}

PresetGroups groupPresetsByFolder (const std::vector<PresetListItem>& list)
{
    PresetGroups groups;
    for (const auto& item : list)
    {
        juce::String folder, leaf;
        if (splitPresetReference (item.reference, folder, leaf))
            groups.folders[folder].push_back ({ item.reference, leaf, item.isFactory, item.identity });
        else
            groups.looseItems.push_back (item);
    }

    for (auto& [folder, items] : groups.folders)
    {
        const auto defaultFirst = folder == factoryFolderName;
        std::sort (items.begin(), items.end(), [defaultFirst] (const auto& a, const auto& b) {
            return presetItemLess (defaultFirst, a, b);
        });
    }

    std::sort (groups.looseItems.begin(), groups.looseItems.end(), [] (const auto& a, const auto& b) {
        return presetReferenceLess (a.reference, b.reference);
    });

    // An empty list still offers one loose entry, Factory/Default, with a default identity.
    if (groups.folders.empty() && groups.looseItems.empty())
        groups.looseItems.push_back ({ defaultReference, "Default", true });

    return groups;
}

juce::StringArray orderedFolderNames (const PresetGroups& groups)
{
    std::vector<juce::String> names;
    for (const auto& entry : groups.folders)
        names.push_back (entry.first);

    std::sort (names.begin(), names.end(), presetReferenceLess);

    const auto factory = std::find (names.begin(), names.end(), juce::String (factoryFolderName));
    if (factory != names.end())
        std::rotate (names.begin(), factory, factory + 1); // to the front, the others keeping their order

    juce::StringArray ordered;
    for (const auto& name : names)
        ordered.add (name);
    return ordered;
}

int stepIndex (const std::vector<PresetListItem>& list, const juce::String& currentReference, int direction)
{
    const auto n = (int) list.size();
    if (n == 0)
        return -1;

    // An empty or unknown current reference counts as index 0. The double modulo wraps negative
    // steps: with n = 5, i = 0 and direction -1, (-1 % 5 + 5) % 5 = 4.
    const auto current = currentReference.isNotEmpty() ? currentReference : list.front().reference;
    const auto found =
        std::find_if (list.begin(), list.end(), [&current] (const auto& item) { return item.reference == current; });
    const auto i = found != list.end() ? (int) std::distance (list.begin(), found) : 0;
    return ((i + direction) % n + n) % n;
}
} // namespace PresetListing
