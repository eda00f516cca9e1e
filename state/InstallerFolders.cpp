#include "state/InstallerFolders.h"

#include "state/PresetNames.h"
#include "state/RealPath.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{
bool isInsideOrAt (const juce::File& path, const juce::File& folder)
{
    return folder != juce::File() && (path == folder || path.isAChildOf (folder));
}

/** folder's real path; what does not exist yet is joined on as named, since nothing there can be a link. */
juce::File resolveFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return {};
    if (const auto real = realPathOf (folder); real != juce::File())
        return real;

    // Only a name that is really absent may be taken as named: a link that dangles or loops leads nowhere we know.
    struct stat info = {};
    if (folder.isRoot() || ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 || errno != ENOENT)
        return {};

    const auto parent = resolveFolder (folder.getParentDirectory());
    return parent == juce::File() ? juce::File() : PresetNames::childFileWithin (parent, folder.getFileName());
}
} // namespace

InstallerFolders::InstallerFolders (const juce::File& presetRoot, const juce::File& userFolder)
    : realRoot (resolveFolder (presetRoot))
{
    realUser = realFolderOf (userFolder);
    if (realUser == juce::File() && realRoot != juce::File())
        realUser = realRoot.getChildFile ("User"); // a dangling link as the user folder: still never ours
}

juce::File InstallerFolders::realFolderOf (const juce::File& folder)
{
    for (const auto& [named, real] : resolved)
        if (named == folder)
            return real;

    const auto real = resolveFolder (folder);
    resolved.emplace_back (folder, real);
    return real;
}

bool InstallerFolders::isOwn (const juce::File& realPath) const
{
    return realRoot != juce::File() && realPath.isAChildOf (realRoot) && ! isInsideOrAt (realPath, realUser);
}

juce::File InstallerFolders::ownFileFor (const juce::File& file)
{
    const auto realFolder = realFolderOf (file.getParentDirectory());
    if (! isOwn (realFolder))
        return {};
    return PresetNames::childFileWithin (realFolder, file.getFileName());
}

bool InstallerFolders::isRootOwn() const { return realRoot != juce::File() && ! isInsideOrAt (realRoot, realUser); }

bool InstallerFolders::liesInRoot (const juce::File& realPath) const { return isInsideOrAt (realPath, realRoot); }
