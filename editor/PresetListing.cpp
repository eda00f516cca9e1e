#include "editor/PresetListing.h"

#include "state/AtomicFileWrite.h"
#include "state/RealPath.h"

#include <algorithm>
#include <set>

namespace
{
constexpr const char* presetExtension = ".zol";
constexpr const char* factoryFolderName = "Factory";
constexpr const char* defaultReference = "Factory/Default";
} // namespace

namespace PresetListing
{
namespace
{
/** One walk below the root: the real folders already listed, and the links to folders still to follow. */
struct FolderWalk
{
    const juce::File& root;
    std::vector<juce::String>& out;
    std::set<juce::String> visitedRealFolders;
    juce::Array<juce::File> linksToFollow;

    /** True the first time a real folder comes up, by whatever road. */
    bool firstVisit (const juce::File& folder)
    {
        const auto real = realPathOf (folder);
        return real != juce::File() && visitedRealFolders.insert (real.getFullPathName()).second;
    }

    void listFolder (const juce::File& folder)
    {
        // Whatever a write that died before its rename left here goes now; it is never listed either way.
        removeStaleTemporaries (folder);

        auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        children.sort(); // a folder reached by two roads of the same length is listed by the first in name order

        for (const auto& child : children)
        {
            if (child.isDirectory())
            {
                if (child.isSymbolicLink())
                    linksToFollow.add (child); // after every real folder at hand, see follow()
                else if (firstVisit (child))
                    listFolder (child);
            }
            else if (child.hasFileExtension (presetExtension))
            {
                // The suffix is cut only in our own spelling: "Kick.ZOL" keeps its suffix and is loaded by it.
                out.push_back (child.getRelativePathFrom (root).replaceCharacter ('\\', '/').upToLastOccurrenceOf (
                    presetExtension, false, false));
            }
        }
    }

    /** Links are followed round by round, each round after the folders the previous one reached, the shallowest
        first: a folder is listed under the road with the fewest links, then the shortest, so the factory folder stays
        "Factory" when another folder links to it, and a link back to a parent lists nothing twice. */
    void follow()
    {
        while (! linksToFollow.isEmpty())
        {
            auto round = linksToFollow;
            linksToFollow.clear();
            std::stable_sort (round.begin(), round.end(), [this] (const auto& a, const auto& b) {
                return depthOf (a) < depthOf (b);
            });

            for (const auto& link : round)
                if (firstVisit (link))
                    listFolder (link);
        }
    }

    int depthOf (const juce::File& file) const
    {
        return file.getRelativePathFrom (root).replaceCharacter ('\\', '/').retainCharacters ("/").length();
    }
};
} // namespace

void scanPresetFolder (const juce::File& folder, const juce::File& root, std::vector<juce::String>& out)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    FolderWalk walk { root, out, {}, {} };
    if (walk.firstVisit (folder))
        walk.listFolder (folder);
    walk.follow();
}

std::vector<PresetListItem> listPresets (const juce::File& presetRoot)
{
    if (presetRoot.getFullPathName().isEmpty() || ! presetRoot.exists())
        (void) presetRoot.createDirectory();

    std::vector<juce::String> references;
    scanPresetFolder (presetRoot, presetRoot, references);

    std::vector<PresetListItem> list;
    list.reserve (references.size());
    for (const auto& reference : references)
        list.push_back ({ reference, reference, isFactoryPresetReference (reference) });

    std::sort (
        list.begin(), list.end(), [] (const auto& a, const auto& b) { return naturalLess (a.reference, b.reference); });
    return list;
}

bool isFactoryPresetReference (const juce::String& reference)
{
    const auto r = reference.replaceCharacter ('\\', '/');
    return r.containsChar ('/') && ! r.substring (0, 5).equalsIgnoreCase ("User/");
}

bool splitPresetReference (const juce::String& reference, juce::String& folder, juce::String& leaf)
{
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
            groups.folders[folder].push_back ({ item.reference, leaf, item.isFactory });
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

    const auto current = currentReference.isNotEmpty() ? currentReference : list.front().reference;
    const auto found =
        std::find_if (list.begin(), list.end(), [&current] (const auto& item) { return item.reference == current; });
    const auto i = found != list.end() ? (int) std::distance (list.begin(), found) : 0;
    return ((i + direction) % n + n) % n;
}
} // namespace PresetListing
