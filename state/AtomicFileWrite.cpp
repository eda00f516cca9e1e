#include "state/AtomicFileWrite.h"

#include "state/BoundedFileRead.h"
#include "state/RealPath.h"
#include "state/ReplacementFile.h"
#include "state/Utf8Bytes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr const char* temporaryEnding = ".lumo-tmp"; // never a preset's extension, so never listed as one
constexpr int randomHexDigits = 8;
constexpr int writeChunkBytes = 1 << 16;
constexpr mode_t newFileMode = 0644; // a file that replaces none: readable by all, as JUCE writes its own files

// Someone else holding a temporary we have just made is a clean-up deciding that it is not stale (ours holds it for
// microseconds), or a program of another kind: after this long the name is given up for another one.
constexpr auto lockWaitLimit = std::chrono::milliseconds (200);
constexpr auto lockRetryInterval = std::chrono::milliseconds (1);

static_assert (1 + 1 + randomHexDigits + 9 == temporaryNameOverheadBytes, "\".\" + name + \".\" + hex + ending");

juce::String temporaryNameFor (const juce::String& targetName)
{
    // A name of the longest kind is shortened here: the temporary's name need not hold all of it.
    const auto stem =
        Utf8Bytes::leadingCharacters (targetName.toRawUTF8(), (size_t) (maxFileNameBytes - temporaryNameOverheadBytes));
    const auto random = juce::String::toHexString ((int) juce::Random::getSystemRandom().nextInt())
                            .paddedLeft ('0', randomHexDigits)
                            .getLastCharacters (randomHexDigits);
    return "." + juce::String::fromUTF8 (stem.data(), (int) stem.size()) + "." + random + temporaryEnding;
}

bool isSameFile (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/** The name in folder still is the file open at descriptor. */
bool nameStillNames (const FolderHandle& folder, const char* name, int descriptor)
{
    struct stat named = {}, opened = {};
    return ::fstatat (folder.get(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat (descriptor, &opened) == 0
           && isSameFile (named, opened);
}

/** An open temporary file in an open folder, locked so that removeStaleTemporaries leaves it alone, and removed
    unless committed. It carries the mode and group of the file it is to replace from the start. */
class LockedTemporary
{
public:
    LockedTemporary (const FolderHandle& folderToUse, const juce::String& targetName) : folder (folderToUse)
    {
        for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
        {
            name = temporaryNameFor (targetName).toStdString();
            descriptor = createReplacementFileAt (folder.get(), name.c_str(), targetName.toRawUTF8(), newFileMode);
            if (descriptor < 0 && errno != EEXIST)
                break;

            if (descriptor >= 0 && ! lockAsOurs())
                giveUpName();
        }

        if (descriptor < 0)
            name.clear();
    }

    ~LockedTemporary()
    {
        if (! committed && descriptor >= 0)
            giveUpName();
        close();
    }

    bool isOpen() const noexcept { return descriptor >= 0; }

    /** Every byte, in spite of short writes and interruptions; false when the device refuses any of them. */
    bool writeAll (const void* data, size_t size, size_t deviceCapacity)
    {
        const auto* bytes = static_cast<const char*> (data);
        while (size > 0)
        {
            const auto room = deviceCapacity > written ? deviceCapacity - written : 0;
            const auto chunk = std::min ({ size, (size_t) writeChunkBytes, room });
            const auto result = chunk > 0 ? ::write (descriptor, bytes, chunk) : 0;
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0)
                return false; // -1 with ENOSPC, EIO, EDQUOT..., or a device that takes nothing more

            bytes += result;
            size -= (size_t) result;
            written += (size_t) result;
        }
        return true;
    }

    /** On the disk, and of exactly the size written: only then may it replace anything. info says which file it is. */
    bool syncAndCheck (size_t expectedSize, struct stat& info)
    {
        return ::fsync (descriptor) == 0 && ::fstat (descriptor, &info) == 0 && (size_t) info.st_size == expectedSize;
    }

    /** Renamed while still open and locked, so that no scan takes it for a dead write's leftover meanwhile. */
    bool renameOver (const juce::String& targetName)
    {
        committed = ::renameat (folder.get(), name.c_str(), folder.get(), targetName.toRawUTF8()) == 0;
        if (committed)
            close(); // the data is synced already; nothing a close could report is lost
        return committed;
    }

private:
    /** Locks the file just made before anything is written to it. Until it is locked another instance's clean-up may
        look at it, and one of an older build may even remove it: so the lock's result counts, and the name must
        still be this file's once it is held. */
    bool lockAsOurs()
    {
        const auto giveUpAt = std::chrono::steady_clock::now() + lockWaitLimit;
        while (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                break; // no lock to be had here at all: the clean-up's age rule alone keeps the file safe
            if (std::chrono::steady_clock::now() >= giveUpAt)
                return false;
            std::this_thread::sleep_for (lockRetryInterval);
        }
        return nameStillNames (folder, name.c_str(), descriptor);
    }

    /** Removes the name, but only while it still is this file: another writer may have taken it over meanwhile. */
    void giveUpName()
    {
        if (nameStillNames (folder, name.c_str(), descriptor))
            (void) ::unlinkat (folder.get(), name.c_str(), 0);
        close();
    }

    void close()
    {
        if (descriptor >= 0)
            (void) ::close (descriptor); // also drops the lock
        descriptor = -1;
    }

    const FolderHandle& folder;
    std::string name;
    int descriptor = -1;
    size_t written = 0;
    bool committed = false;
};

bool isLowerHex (const juce::String& text)
{
    return text.length() == randomHexDigits && text.containsOnly ("0123456789abcdef");
}

bool isOldEnoughToBeStale (const struct stat& info)
{
    return (juce::int64)::time (nullptr) - (juce::int64) info.st_mtime > (juce::int64) staleTemporaryAgeSeconds;
}

/** The folder of target, created when missing, open; ready for a replacement or the reason it is not. */
AtomicWriteStatus openTargetFolder (const juce::File& target, FolderHandle& folder)
{
    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return AtomicWriteStatus::noFolder;

    folder = FolderHandle::open (parent);
    if (! folder.isOpen())
        return AtomicWriteStatus::noFolder;

    // Checked before anything is created: the rename needs the folder, whatever the target's own mode.
    return folder.isWritable() ? AtomicWriteStatus::ok : AtomicWriteStatus::noWriteAccess;
}

/** The name in folder is itself the regular file described by renamed, of its size. */
bool nameHoldsFile (const FolderHandle& folder, const char* name, const struct stat& renamed)
{
    struct stat named = {};
    return ::fstatat (folder.get(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (named.st_mode)
           && isSameFile (named, renamed) && named.st_size == renamed.st_size;
}

AtomicWriteStatus replaceIn (const FolderHandle& folder,
                             const juce::String& name,
                             const void* data,
                             size_t sizeInBytes,
                             const AtomicWriteSeam& seam,
                             bool checkAfterRename)
{
    if (! folder.isOpen() || name.isEmpty() || name.containsChar ('/') || name == "." || name == "..")
        return AtomicWriteStatus::noFolder;

    LockedTemporary temporary (folder, name);
    if (! temporary.isOpen())
        return AtomicWriteStatus::temporaryFailed;

    struct stat written = {};
    if ((sizeInBytes > 0 && (data == nullptr || ! temporary.writeAll (data, sizeInBytes, seam.deviceCapacity)))
        || ! temporary.syncAndCheck (sizeInBytes, written))
        return AtomicWriteStatus::writeFailed;

    if (seam.beforeRename)
        seam.beforeRename();

    if (! temporary.renameOver (name))
        return AtomicWriteStatus::commitFailed;

    // The rename reaches the disk with the folder's entry; without it a power cut can bring back the old file.
    (void) ::fsync (folder.get());

    if (seam.afterRename)
        seam.afterRename();

    // Asked of the folder written into: the path that led there may lead to another folder by now, and what lies
    // there says nothing about where these bytes went.
    if (checkAfterRename && ! nameHoldsFile (folder, name.toRawUTF8(), written))
        return AtomicWriteStatus::goneAfterCommit;
    return AtomicWriteStatus::ok;
}

AtomicWriteStatus replaceAtomically (const juce::File& requestedTarget,
                                     const void* data,
                                     size_t sizeInBytes,
                                     const AtomicWriteSeam& seam,
                                     bool throughLinks)
{
    if (requestedTarget.getFullPathName().isEmpty())
        return AtomicWriteStatus::noFolder;

    const auto target = throughLinks ? resolveWriteTarget (requestedTarget) : requestedTarget;
    FolderHandle folder;
    if (const auto opened = openTargetFolder (target, folder); opened != AtomicWriteStatus::ok)
        return opened;

    return replaceIn (folder, target.getFileName(), data, sizeInBytes, seam, true);
}
} // namespace

juce::File resolveWriteTarget (const juce::File& target)
{
    if (! target.isSymbolicLink())
        return target;

    // Replace what the link points at and keep the link, as editors do, but only when that is a regular file: the
    // rename would otherwise put our file in place of a device, a pipe or whatever else the link leads to (as root,
    // /dev/zero itself). A link that dangles or leads anywhere else is replaced itself.
    const auto real = realPathOf (target);
    return isRegularFile (real) ? real : target;
}

bool ensureWritableParent (const juce::File& target)
{
    if (target.getFullPathName().isEmpty())
        return false;

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;
    return parent.isDirectory() && parent.hasWriteAccess();
}

AtomicWriteStatus replaceFileIn (const FolderHandle& folder,
                                 const juce::String& name,
                                 const void* data,
                                 size_t sizeInBytes,
                                 const AtomicWriteSeam& seam)
{
    return replaceIn (folder, name, data, sizeInBytes, seam, false);
}

AtomicWriteStatus
replaceFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes, const AtomicWriteSeam& seam)
{
    return replaceAtomically (target, data, sizeInBytes, seam, true);
}

AtomicWriteStatus
replaceOwnFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes, const AtomicWriteSeam& seam)
{
    return replaceAtomically (target, data, sizeInBytes, seam, false);
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes)
{
    // The replacement itself checks the synced size before its rename.
    return data != nullptr && sizeInBytes > 0
           && replaceFileAtomically (target, data, sizeInBytes) == AtomicWriteStatus::ok;
}

bool isAtomicWriteTemporaryName (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWith (temporaryEnding))
        return false;

    const auto withoutEnding = fileName.dropLastCharacters ((int) std::strlen (temporaryEnding));
    const auto dot = withoutEnding.lastIndexOfChar ('.');
    return dot > 0 && isLowerHex (withoutEnding.substring (dot + 1));
}

void removeStaleTemporaries (const juce::File& folder)
{
    if (folder.getFullPathName().isNotEmpty())
        removeStaleTemporaries (FolderHandle::open (folder));
}

void removeStaleTemporaries (const FolderHandle& folder)
{
    FolderListing listing (folder);
    while (const auto* entry = listing.next())
        if (entry->d_name[0] == '.' && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
            (void) removeIfStaleTemporary (folder, entry->d_name);
}

bool removeIfStaleTemporary (const FolderHandle& folder, const char* name)
{
    // A name that is not UTF-8 is never ours, and never becomes a String: JUCE's reader overruns such bytes.
    if (! folder.isOpen() || name == nullptr || ! Utf8Bytes::isWellFormed (name)
        || ! isAtomicWriteTemporaryName (juce::CharPointer_UTF8 (name)))
        return false;

    // Looked at before it is opened: only a regular file, and not a link, is ever opened, and a young one is left
    // without being touched at all.
    struct stat named = {};
    if (::fstatat (folder.get(), name, &named, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (named.st_mode)
        || ! isOldEnoughToBeStale (named))
        return false;

    const auto descriptor = ::openat (folder.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;

    // A writer holds its temporary file locked until it is renamed or removed: a lock we can take on an old file
    // means that writer is gone. The name must still be that very file when it goes.
    struct stat opened = {};
    auto removed = false;
    if (::fstat (descriptor, &opened) == 0 && S_ISREG (opened.st_mode) && isSameFile (opened, named)
        && isOldEnoughToBeStale (opened) && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0
        && nameStillNames (folder, name, descriptor))
        removed = ::unlinkat (folder.get(), name, 0) == 0;

    (void) ::close (descriptor);
    return removed;
}
