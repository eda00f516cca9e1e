#include "editor/PresetFolderWalk.h"

#include "editor/KernelFolders.h"
#include "editor/LinkTargets.h"
#include "state/AtomicFileWrite.h"
#include "state/FolderHandle.h"
#include "state/PresetNames.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace
{
constexpr const char* presetExtension = ".zol";

/** Handles of entered folders kept open for their subfolders to be opened from: a few, so that a walk never takes
    more than a sliver of the host's descriptors. One that was closed is opened again from its own parent. */
constexpr size_t foldersKeptOpen = 32;

/** The longest path the system takes, in bytes: a preset is loaded and deleted by its path below the root, so one
    whose path is longer is left out of the list (the walk, going folder by folder, would still reach it). */
constexpr size_t longestPathBytes = PATH_MAX - 1; // PATH_MAX counts the terminating zero

juce::String childReference (const juce::String& folderReference, const juce::String& name)
{
    return folderReference.isEmpty() ? name : folderReference + "/" + name;
}

bool endsWithIgnoringCase (const char* name, const char* ending)
{
    const auto nameLength = std::strlen (name);
    const auto endingLength = std::strlen (ending);
    return nameLength >= endingLength && ::strcasecmp (name + nameLength - endingLength, ending) == 0;
}

/** A folder entered: where it was entered from, by which name, and which real folder it is. */
struct EnteredFolder
{
    int parent = -1;      // the folder it was entered from; -1 for the one the walk started in
    std::string name;     // its name there, the bytes on disk
    bool viaLink = false; // that name is a link, followed
    FolderIdentity identity;
};

/** A folder found and not yet entered: the road it was found by, and the entered folder it lies in. */
struct FoundFolder
{
    int links = 0;          // symbolic links on the road from the folder the walk started in
    int depth = 0;          // folders on the road below the root
    size_t order = 0;       // the order found: folders in the order they were entered, names in order in each
    juce::String reference; // the road: the path relative to the root, '/' between folders
    int parent = -1;        // the entered folder it was found in; -1 for the one the walk starts in
    std::string name;       // its name there
    bool isLink = false;    // the name is a link, to be followed

    /** Fewer links first, then the shorter road, then the first found. */
    struct ComesAfter
    {
        bool operator() (const FoundFolder& a, const FoundFolder& b) const
        {
            return std::tie (a.links, a.depth, a.order) > std::tie (b.links, b.depth, b.order);
        }
    };
};

/** One entry of a folder worth keeping: a preset, or a folder to enter. */
struct Child
{
    std::string name;   // the bytes on disk
    juce::String shown; // the same as text, for the reference and the order
    bool isLink = false;

    bool operator<(const Child& other) const { return shown < other.shown; }
};

/** Handles of entered folders, the most recently kept ones. */
class KeptFolders
{
public:
    const FolderHandle* find (int index) const
    {
        for (const auto& [kept, handle] : handles)
            if (kept == index)
                return handle.get();
        return nullptr;
    }

    const FolderHandle* keep (int index, FolderHandle&& folder)
    {
        if (handles.size() == foldersKeptOpen)
            handles.erase (handles.begin());
        handles.emplace_back (index, std::make_unique<FolderHandle> (std::move (folder)));
        return handles.back().second.get();
    }

private:
    std::vector<std::pair<int, std::unique_ptr<FolderHandle>>> handles;
};

/** One walk: the real folders already entered, the folders found and still to enter, and the bounds' counts. Every
    folder is opened from the handle of the folder it was found in, and every look at what it holds, and every
    removal there, goes through its own handle. */
struct FolderWalk
{
    std::vector<FoundPreset>& out;
    size_t rootPathBytes = 0;
    FolderHandle start;
    int startLinks = 0;
    KernelFolders kernel;
    int deepest = 0;
    std::vector<EnteredFolder> entered;
    std::set<FolderIdentity> enteredIdentities;
    KeptFolders kept;
    LinkTargets linkTargets;
    std::priority_queue<FoundFolder, std::vector<FoundFolder>, FoundFolder::ComesAfter> found;
    size_t foundCount = 0;
    int entriesRead = 0;
    int presetsListed = 0;
    bool stopped = false;
    PresetScanCut cut = PresetScanCut::none;

    FolderWalk (std::vector<FoundPreset>& listOut, size_t rootPathLength, FolderHandle&& startFolder, int linksToStart)
        : out (listOut), rootPathBytes (rootPathLength), start (std::move (startFolder)), startLinks (linksToStart),
          kernel (start), deepest (1 + PresetScanBounds::deepestFolderBelowTopFolders)
    {
    }

    void noteCut (PresetScanCut reason) { cut = std::max (cut, reason); }

    void run (const juce::String& reference)
    {
        const auto depth = reference.isEmpty() ? 0 : reference.retainCharacters ("/").length() + 1;
        found.push ({ startLinks, depth, foundCount++, reference, -1, {}, false });

        while (! found.empty() && ! stopped)
        {
            auto next = found.top();
            found.pop();

            auto folder = open (next);
            if (! folder.isOpen() || kernel.contain (folder) || ! enteredIdentities.insert (folder.identity()).second)
                continue;

            if ((int) enteredIdentities.size() > PresetScanBounds::foldersEntered)
            {
                noteCut (PresetScanCut::tooManyFolders);
                return;
            }

            entered.push_back ({ next.parent, next.name, next.isLink, folder.identity() });
            list (next, (int) entered.size() - 1, std::move (folder));
        }
    }

    /** The folder found, opened from the folder it was found in: a link only where one was found, so a folder
        exchanged for a link since is not entered by this road. */
    FolderHandle open (const FoundFolder& next)
    {
        if (next.parent < 0)
            return std::move (start); // back in start once it is listed

        const auto* parent = handleOf (next.parent);
        if (parent == nullptr)
            return {};
        return next.isLink ? linkTargets.open (*parent, next.name.c_str())
                           : parent->openChild (next.name.c_str(), FolderHandle::Links::refuse);
    }

    /** An entered folder's handle: kept open, or opened again from its parent's, and only while it is still the
        folder that was entered. */
    const FolderHandle* handleOf (int index)
    {
        if (index == 0)
            return start.isOpen() ? &start : nullptr; // kept for the whole walk: it has no parent to reopen it from
        if (const auto* folder = kept.find (index))
            return folder;

        const auto& folder = entered[(size_t) index];
        const auto* parent = folder.parent >= 0 ? handleOf (folder.parent) : nullptr;
        if (parent == nullptr)
            return nullptr;

        auto reopened = folder.viaLink ? linkTargets.open (*parent, folder.name.c_str())
                                       : parent->openChild (folder.name.c_str(), FolderHandle::Links::refuse);
        if (! reopened.isOpen() || reopened.identity() != folder.identity)
            return nullptr; // changed since it was listed: what is there now was not
        return kept.keep (index, std::move (reopened));
    }

    /** The target of the link name in folder: a folder not yet entered, one entered already, or anything else. */
    enum class LinkTarget
    {
        other,
        folderEntered,
        newFolder
    };

    LinkTarget targetOfLink (const FolderHandle& folder, const char* name)
    {
        struct stat target = {};
        if (! linkTargets.look (folder, name, target) || ! S_ISDIR (target.st_mode))
            return LinkTarget::other;

        return enteredIdentities.count ({ target.st_dev, target.st_ino }) > 0 ? LinkTarget::folderEntered
                                                                              : LinkTarget::newFolder;
    }

    void list (const FoundFolder& road, int index, FolderHandle&& folder)
    {
        std::vector<Child> presets, folders;
        std::vector<std::string> temporaries;
        FolderListing listing (folder);
        if (! listing.isOpen())
            return;

        while (const auto* entry = listing.next())
        {
            if (entriesRead == PresetScanBounds::entriesRead)
            {
                noteCut (PresetScanCut::tooManyEntries);
                stopped = true;
                break;
            }
            ++entriesRead;

            const auto* name = entry->d_name;
            if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
                continue;

            if (! PresetNames::isListableName (name)) // not UTF-8, or no reference could lead back to it
                continue;

            auto type = entry->d_type;
            if (type == DT_UNKNOWN)
            {
                struct stat info = {};
                if (::fstatat (folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR (info.st_mode) ? DT_DIR : S_ISLNK (info.st_mode) ? DT_LNK : DT_REG;
            }

            const auto linkTarget = type == DT_LNK ? targetOfLink (folder, name) : LinkTarget::other;

            if (type == DT_DIR || linkTarget == LinkTarget::newFolder)
                folders.push_back ({ name, juce::CharPointer_UTF8 (name), type == DT_LNK });
            else if (linkTarget == LinkTarget::folderEntered)
                continue; // a link back to a folder listed already: nothing new there, and no preset either
            else if (endsWithIgnoringCase (name, presetExtension))
                presets.push_back ({ name, juce::CharPointer_UTF8 (name), false });
            else if (name[0] == '.' && type == DT_REG && isAtomicWriteTemporaryName (juce::CharPointer_UTF8 (name)))
                temporaries.push_back (name);
        }

        // Whatever a write that died before its rename left goes now, but only in folders reached from the root
        // through folders alone: a link may lead anywhere, and what lies there is not ours. The removal goes through
        // this folder's handle, so no name exchanged meanwhile can lead it elsewhere.
        if (road.links == 0)
            for (const auto& temporary : temporaries)
                (void) removeIfStaleTemporary (folder, temporary.c_str());

        listPresets (road, folder, presets);
        addFolders (road, index, folders);

        if (index == 0)
            start = std::move (folder);
        else if (! folders.empty())
            (void) kept.keep (index, std::move (folder));
    }

    void listPresets (const FoundFolder& road, const FolderHandle& folder, std::vector<Child>& presets)
    {
        std::sort (presets.begin(), presets.end());

        // root "/" folders "/" name, as the preset is opened by its path
        const auto folderPathBytes =
            rootPathBytes + 1 + (road.reference.isEmpty() ? 0 : road.reference.getNumBytesAsUTF8() + 1);

        for (const auto& preset : presets)
        {
            if (folderPathBytes + preset.name.size() > longestPathBytes)
                continue;

            if (presetsListed == PresetScanBounds::presetsListed)
            {
                noteCut (PresetScanCut::tooManyPresets);
                stopped = true;
                return;
            }
            ++presetsListed;

            // The suffix is cut only in our own spelling: "Kick.ZOL" keeps its suffix and is loaded by it.
            const auto name = PresetNames::referenceNameOf (preset.shown);
            out.push_back ({ childReference (road.reference, name),
                             PresetFileIdentity::of (folder, preset.name.c_str()),
                             name != preset.shown });
        }
    }

    void addFolders (const FoundFolder& road, int index, std::vector<Child>& folders)
    {
        // A folder reached by two roads of the same length is listed by the first in name order.
        std::sort (folders.begin(), folders.end());

        for (auto& child : folders)
        {
            if (road.depth + 1 > deepest)
            {
                noteCut (PresetScanCut::tooDeep);
                return;
            }

            if ((int) (enteredIdentities.size() + found.size()) >= PresetScanBounds::foldersEntered)
            {
                noteCut (PresetScanCut::tooManyFolders);
                return;
            }

            found.push ({ road.links + (child.isLink ? 1 : 0),
                          road.depth + 1,
                          foundCount++,
                          childReference (road.reference, child.shown),
                          index,
                          std::move (child.name),
                          child.isLink });
        }
    }
};

/** The folder a walk starts in, and the links on the way to it from the root: opened from the root one name at a
    time when it lies below it, so that a folder reached through folders alone is known to lie inside the root. */
std::pair<FolderHandle, int> openStart (const juce::File& folder, const juce::File& root)
{
    if (folder == root)
        return { FolderHandle::open (root), 0 };
    if (! folder.isAChildOf (root))
        return { FolderHandle::open (folder), 1 }; // wherever it lies, nothing there is ours

    auto current = FolderHandle::open (root);
    auto links = 0;
    for (const auto& name : juce::StringArray::fromTokens (folder.getRelativePathFrom (root), "/", {}))
    {
        if (name.isEmpty() || name == ".")
            continue;

        auto next = current.openChild (name.toRawUTF8(), FolderHandle::Links::refuse);
        if (! next.isOpen())
        {
            next = current.openChild (name.toRawUTF8(), FolderHandle::Links::follow);
            ++links;
        }
        current = std::move (next);
    }
    return { std::move (current), links };
}
} // namespace

PresetScanCut walkPresetFolders (const juce::File& folder, const juce::File& root, std::vector<FoundPreset>& out)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return PresetScanCut::none;

    const auto reference =
        folder == root ? juce::String() : folder.getRelativePathFrom (root).replaceCharacter ('\\', '/');
    auto [start, links] = openStart (folder, root);
    if (! start.isOpen())
        return PresetScanCut::none;

    FolderWalk walk (out, root.getFullPathName().getNumBytesAsUTF8(), std::move (start), links);
    walk.run (reference);
    return walk.cut;
}
