#include "editor/PresetFolderWalk.h"

#include "state/AtomicFileWrite.h"
#include "state/PresetNames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <queue>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace
{
constexpr const char* presetExtension = ".zol";

/** The kernel's own folders: they hold no presets, and walking them never ends (/proc/self leads back to the whole
    file system) or reads devices. */
constexpr const char* kernelFolders[] = { "/proc", "/sys", "/dev" };

bool isAtOrBelow (const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return true;

    return path.compare (0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

/** The real path as the bytes the file system holds; empty when it cannot be resolved. */
std::string resolvedPath (const std::string& path)
{
    auto* resolved = ::realpath (path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};

    std::string real (resolved);
    std::free (resolved);
    return real;
}

std::string childPath (const std::string& folder, const char* name)
{
    return folder == "/" ? "/" + std::string (name) : folder + "/" + name;
}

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

/** A folder found and not yet entered: the road it was found by, and where it lies. */
struct FoundFolder
{
    int links = 0;          // symbolic links on the road from the folder the walk started in
    int depth = 0;          // folders on the road below the root
    size_t order = 0;       // the order found: folders in the order they were entered, names in order in each
    juce::String reference; // the road: the path relative to the root, '/' between folders
    std::string path;       // its real path, or the path of the link to it in its real parent folder
    bool isLink = false;    // path is to be resolved first

    /** Fewer links first, then the shorter road, then the first found. */
    struct ComesAfter
    {
        bool operator() (const FoundFolder& a, const FoundFolder& b) const
        {
            return std::tie (a.links, a.depth, a.order) > std::tie (b.links, b.depth, b.order);
        }
    };
};

/** A folder open for reading: the listing, closed with it, and the folder's real path. */
struct OpenFolder
{
    DIR* listing = nullptr;
    std::string realPath;

    OpenFolder (DIR* d, std::string path) : listing (d), realPath (std::move (path)) {}
    OpenFolder (OpenFolder&& other) noexcept
        : listing (std::exchange (other.listing, nullptr)), realPath (std::move (other.realPath))
    {
    }
    OpenFolder (const OpenFolder&) = delete;
    ~OpenFolder()
    {
        if (listing != nullptr)
            ::closedir (listing);
    }
};

/** One entry of a folder worth keeping: a preset, or a folder to enter. */
struct Child
{
    std::string name;   // the bytes on disk, for the path
    juce::String shown; // the same as text, for the reference and the order
    bool isLink = false;

    bool operator<(const Child& other) const { return shown < other.shown; }
};

/** One walk: the real folders already entered, the folders found and still to enter, and the bounds' counts. */
struct FolderWalk
{
    std::vector<juce::String>& out;
    std::string realRoot;
    int deepest = 0;
    std::set<dev_t> kernelDevices;
    std::set<std::pair<dev_t, ino_t>> entered;
    std::priority_queue<FoundFolder, std::vector<FoundFolder>, FoundFolder::ComesAfter> found;
    size_t foundCount = 0;
    int entriesRead = 0;
    int presetsListed = 0;
    bool stopped = false;
    PresetScanCut cut = PresetScanCut::none;

    FolderWalk (std::vector<juce::String>& listOut, const juce::File& root)
        : out (listOut), realRoot (resolvedPath (root.getFullPathName().toStdString())),
          deepest (1 + PresetScanBounds::deepestFolderBelowTopFolders)
    {
        // Where the kernel's folders are file systems of their own, nothing on their devices is entered, by whatever
        // path it is reached (a bind mount, a second mount of /proc elsewhere).
        struct stat fileSystemRoot = {};
        if (::stat ("/", &fileSystemRoot) != 0)
            return;

        for (const auto* folder : kernelFolders)
        {
            struct stat info = {};
            if (::stat (folder, &info) == 0 && info.st_dev != fileSystemRoot.st_dev)
                kernelDevices.insert (info.st_dev);
        }
    }

    void noteCut (PresetScanCut reason) { cut = std::max (cut, reason); }

    void start (const juce::File& folder, const juce::String& reference)
    {
        const auto depth = reference.isEmpty() ? 0 : reference.retainCharacters ("/").length() + 1;
        found.push ({ 0, depth, foundCount++, reference, folder.getFullPathName().toStdString(), true });
    }

    void run()
    {
        while (! found.empty() && ! stopped)
        {
            auto next = found.top();
            found.pop();

            auto folder = open (next);
            if (folder.listing == nullptr)
                continue;

            if ((int) entered.size() > PresetScanBounds::foldersEntered)
            {
                noteCut (PresetScanCut::tooManyFolders);
                return;
            }

            list (next, folder);
        }
    }

    /** The folder opened for reading, or no listing: it cannot be read, lies in the kernel's folders or was entered
        already by a road listed earlier. */
    OpenFolder open (const FoundFolder& next)
    {
        // A folder reached without a link lies where its parent really lies; only links are resolved.
        auto real = next.isLink ? resolvedPath (next.path) : next.path;
        if (real.empty() || isKernelFolder (real))
            return { nullptr, {} };

        const auto descriptor = ::open (real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            return { nullptr, {} };

        struct stat info = {};
        struct statfs fileSystem = {};
        auto* listing = ::fstat (descriptor, &info) == 0 && ::fstatfs (descriptor, &fileSystem) == 0
                                && ! isKernelFileSystem (info, fileSystem)
                                && entered.insert ({ info.st_dev, info.st_ino }).second
                            ? ::fdopendir (descriptor)
                            : nullptr;

        if (listing == nullptr)
            ::close (descriptor);

        return { listing, std::move (real) };
    }

    bool isKernelFolder (const std::string& realPath) const
    {
        return std::any_of (std::begin (kernelFolders), std::end (kernelFolders), [&realPath] (const char* folder) {
            return isAtOrBelow (realPath, folder);
        });
    }

    bool isKernelFileSystem (const struct stat& info, const struct statfs& fileSystem) const
    {
        return fileSystem.f_type == PROC_SUPER_MAGIC || fileSystem.f_type == SYSFS_MAGIC
               || kernelDevices.count (info.st_dev) > 0;
    }

    enum class LinkTarget
    {
        other,
        folderEntered,
        newFolder
    };

    LinkTarget targetOfLink (int folderDescriptor, const char* name) const
    {
        struct stat target = {};
        if (::fstatat (folderDescriptor, name, &target, 0) != 0 || ! S_ISDIR (target.st_mode))
            return LinkTarget::other;

        return entered.count ({ target.st_dev, target.st_ino }) > 0 ? LinkTarget::folderEntered : LinkTarget::newFolder;
    }

    void list (const FoundFolder& road, const OpenFolder& folder)
    {
        const auto descriptor = ::dirfd (folder.listing);
        std::vector<Child> presets, folders;
        auto sawTemporary = false;

        while (auto* entry = ::readdir (folder.listing))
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
                if (::fstatat (descriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR (info.st_mode) ? DT_DIR : S_ISLNK (info.st_mode) ? DT_LNK : DT_REG;
            }

            const auto linkTarget = type == DT_LNK ? targetOfLink (descriptor, name) : LinkTarget::other;

            if (type == DT_DIR || linkTarget == LinkTarget::newFolder)
                folders.push_back ({ name, juce::CharPointer_UTF8 (name), type == DT_LNK });
            else if (linkTarget == LinkTarget::folderEntered)
                continue; // a link back to a folder listed already: nothing new there, and no preset either
            else if (endsWithIgnoringCase (name, presetExtension))
                presets.push_back ({ name, juce::CharPointer_UTF8 (name), false });
            else if (name[0] == '.' && isAtomicWriteTemporaryName (juce::CharPointer_UTF8 (name)))
                sawTemporary = true;
        }

        // Whatever a write that died before its rename left goes now, but only inside the preset folders: a link may
        // lead anywhere, and what lies there is not ours.
        if (sawTemporary && ! realRoot.empty() && isAtOrBelow (folder.realPath, realRoot)
            && PresetNames::isUtf8Text (folder.realPath.c_str()))
            removeStaleTemporaries (juce::File (juce::String (juce::CharPointer_UTF8 (folder.realPath.c_str()))));

        listPresets (road, presets);
        addFolders (road, folder.realPath, folders);
    }

    void listPresets (const FoundFolder& road, std::vector<Child>& presets)
    {
        std::sort (presets.begin(), presets.end());

        for (const auto& preset : presets)
        {
            if (presetsListed == PresetScanBounds::presetsListed)
            {
                noteCut (PresetScanCut::tooManyPresets);
                stopped = true;
                return;
            }
            ++presetsListed;

            // The suffix is cut only in our own spelling: "Kick.ZOL" keeps its suffix and is loaded by it.
            out.push_back (childReference (road.reference, PresetNames::referenceNameOf (preset.shown)));
        }
    }

    void addFolders (const FoundFolder& road, const std::string& realPath, std::vector<Child>& folders)
    {
        // A folder reached by two roads of the same length is listed by the first in name order.
        std::sort (folders.begin(), folders.end());

        for (const auto& child : folders)
        {
            if (road.depth + 1 > deepest)
            {
                noteCut (PresetScanCut::tooDeep);
                return;
            }

            if ((int) (entered.size() + found.size()) >= PresetScanBounds::foldersEntered)
            {
                noteCut (PresetScanCut::tooManyFolders);
                return;
            }

            found.push ({ road.links + (child.isLink ? 1 : 0),
                          road.depth + 1,
                          foundCount++,
                          childReference (road.reference, child.shown),
                          childPath (realPath, child.name.c_str()),
                          child.isLink });
        }
    }
};
} // namespace

PresetScanCut walkPresetFolders (const juce::File& folder, const juce::File& root, std::vector<juce::String>& out)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return PresetScanCut::none;

    const auto reference =
        folder == root ? juce::String() : folder.getRelativePathFrom (root).replaceCharacter ('\\', '/');
    FolderWalk walk (out, root);
    walk.start (folder, reference);
    walk.run();
    return walk.cut;
}
