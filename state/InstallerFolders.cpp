#include "state/InstallerFolders.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <iterator>
#include <sys/stat.h>

namespace
{
// No path on this system is longer than 4,096 bytes, so no folder reached by one lies deeper than this; beyond it a
// folder is taken for one outside the root.
constexpr int deepestFolderLookedUpFrom = 2048;

FolderIdentity identityOf (const juce::File& folder)
{
    struct stat info = {};
    if (folder.getFullPathName().isEmpty() || ::stat (folder.getFullPathName().toRawUTF8(), &info) != 0
        || ! S_ISDIR (info.st_mode))
        return {};
    return { info.st_dev, info.st_ino };
}

/** Climbs from folder one ".." at a time through the handles, and returns the first of the wanted folders met on the
    way up; an unknown identity when the file system's root comes first. What a link's path says is never read. */
FolderIdentity firstFolderAbove (const FolderHandle& folder, std::initializer_list<FolderIdentity> wanted)
{
    auto current = folder.openParent();
    for (int level = 0; current.isOpen() && level < deepestFolderLookedUpFrom; ++level)
    {
        for (const auto& identity : wanted)
            if (identity.isKnown() && current.identity() == identity)
                return identity;

        auto parent = current.openParent();
        if (parent.identity() == current.identity())
            break; // the file system's root
        current = std::move (parent);
    }
    return {};
}
} // namespace

InstallerFolders::InstallerFolders (const juce::File& presetRoot, const juce::File& userFolder)
    : root (FolderHandle::open (presetRoot)), user (identityOf (userFolder))
{
    if (! root.isOpen())
        return;

    // The root is the user folder, or lies inside it, when the way up from it meets the user folder.
    rootOwn = ! user.isKnown() || (root.identity() != user && firstFolderAbove (root, { user }) != user);
}

const FolderHandle* InstallerFolders::ownFolder (const juce::String& relativeFolder, Refusal* refusal)
{
    auto found = std::find_if (opened.begin(), opened.end(), [&relativeFolder] (const auto& entry) {
        return entry->relativeFolder == relativeFolder;
    });
    if (found == opened.end())
    {
        auto entry = std::make_unique<Opened>();
        entry->relativeFolder = relativeFolder;
        entry->folder = openOwnFolder (relativeFolder, entry->refusal);
        opened.push_back (std::move (entry));
        found = std::prev (opened.end());
    }

    if (refusal != nullptr)
        *refusal = (*found)->refusal;
    return (*found)->folder.isOpen() ? &(*found)->folder : nullptr;
}

FolderHandle InstallerFolders::openOwnFolder (const juce::String& relativeFolder, Refusal& refusal) const
{
    refusal = Refusal::notOwn;
    const auto names = juce::StringArray::fromTokens (relativeFolder, "/", {});
    if (! rootOwn || names.isEmpty())
        return {};

    FolderHandle folder;
    const auto* parent = &root;
    for (const auto& name : names)
    {
        if (name.isEmpty() || name == "." || name == "..")
            return {};

        const auto* bytes = name.toRawUTF8();
        auto child = parent->openChild (bytes, FolderHandle::Links::refuse);
        if (! child.isOpen() && errno == ENOENT && parent->createChildFolder (bytes))
            child = parent->openChild (bytes, FolderHandle::Links::refuse);

        if (! child.isOpen())
        {
            // A link is followed, and kept only when it leads back inside the root; anything else there is no folder.
            struct stat standing = {};
            if (::fstatat (parent->get(), bytes, &standing, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISLNK (standing.st_mode))
            {
                refusal = Refusal::unavailable;
                return {};
            }

            child = parent->openChild (bytes, FolderHandle::Links::follow);
            if (! child.isOpen() || ! liesInRootOutsideUser (child))
                return {};
        }

        if (child.identity() == user || child.identity() == root.identity())
            return {};

        folder = std::move (child);
        parent = &folder;
    }

    refusal = Refusal::none;
    return folder;
}

bool InstallerFolders::liesInRootOutsideUser (const FolderHandle& folder) const
{
    if (folder.identity() == user || folder.identity() == root.identity())
        return false;

    // Inside when the way up meets the root before the user folder (the user's) or the file system's root (outside).
    return firstFolderAbove (folder, { user, root.identity() }) == root.identity();
}
