/*
 * Wraps one open folder descriptor together with the device and inode that fstat reported for it.
 * Every way of opening goes through the private constructor, which keeps a descriptor only when
 * fstat shows a folder and otherwise closes it, leaving errno set. Children and paths are opened
 * with openat relative to the held descriptor, and each result is again a checked handle. close()
 * keeps errno, so a failed open's reason survives. FolderListing reads entries through a duplicate
 * of the handle's descriptor.
 */
#include "state/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
// O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the descriptor out
// of programs started by exec.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
} // namespace

FolderHandle::FolderHandle (int openedDescriptor) noexcept : descriptor (openedDescriptor)
{
    struct stat info = {};
    if (descriptor < 0)
        return;

    if (::fstat (descriptor, &info) != 0 || ! S_ISDIR (info.st_mode))
    {
        const auto error = errno;
        close();
        // When errno holds no reason, the caller still learns one: ENOTDIR.
        errno = error != 0 ? error : ENOTDIR;
        return;
    }
    // Only a verified folder gets an identity, so a handle that is not open keeps inode 0 and
    // stays unknown.
    id = { info.st_dev, info.st_ino };
}

// The moved-from handle is left at -1 with an unknown identity, so its destructor closes nothing.
FolderHandle::FolderHandle (FolderHandle&& other) noexcept
    : descriptor (std::exchange (other.descriptor, -1)), id (std::exchange (other.id, {}))
{
}

FolderHandle& FolderHandle::operator= (FolderHandle&& other) noexcept
{
    // Without this check a self-move would close the very descriptor it is about to keep.
    if (this != &other)
    {
        close();
        descriptor = std::exchange (other.descriptor, -1);
        id = std::exchange (other.id, {});
    }
    return *this;
}

FolderHandle::~FolderHandle() { close(); }

void FolderHandle::close() noexcept
{
    if (descriptor >= 0)
    {
        const auto error = errno; // a failed open's reason outlives the handle it leaves closed
        (void) ::close (descriptor);
        errno = error;
    }
    descriptor = -1;
    id = {};
}

FolderHandle FolderHandle::open (const juce::File& folder)
{
    // An empty path fails with ENOENT and makes no system call.
    if (folder.getFullPathName().isEmpty())
    {
        errno = ENOENT;
        return {};
    }
    return FolderHandle (::open (folder.getFullPathName().toRawUTF8(), folderFlags));
}

FolderHandle FolderHandle::openChild (const char* name, Links links) const
{
    if (descriptor < 0 || name == nullptr || *name == 0)
    {
        errno = ENOENT;
        return {};
    }
    // With O_NOFOLLOW, openat refuses a link that stands in the name's place.
    return FolderHandle (::openat (descriptor, name, folderFlags | (links == Links::refuse ? O_NOFOLLOW : 0)));
}

FolderHandle FolderHandle::openPath (const char* path) const
{
    if (descriptor < 0 || path == nullptr || *path == 0)
    {
        errno = ENOENT;
        return {};
    }
    return FolderHandle (::openat (descriptor, path, folderFlags));
}

// At the file system's root ".." reaches the root again with the same identity, which lets callers
// see that they are at the top.
FolderHandle FolderHandle::openParent() const { return openChild ("..", Links::refuse); }

bool FolderHandle::createChildFolder (const char* name) const
{
    // EEXIST counts as success whatever stands there, so the next open decides whether it is a
    // folder.
    return descriptor >= 0 && (::mkdirat (descriptor, name, 0777) == 0 || errno == EEXIST);
}

// Creating or removing an entry needs both write and search permission on the folder.
bool FolderHandle::isWritable() const { return descriptor >= 0 && ::faccessat (descriptor, ".", W_OK | X_OK, 0) == 0; }

bool FolderHandle::holdsRegularFile (const char* name) const
{
    struct stat info = {};
    return descriptor >= 0 && ::fstatat (descriptor, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode);
}

FolderListing::FolderListing (const FolderHandle& folder)
{
    // closedir on a duplicate leaves the handle's own descriptor open.
    const auto descriptor = folder.isOpen() ? ::dup (folder.get()) : -1;
    listing = descriptor >= 0 ? ::fdopendir (descriptor) : nullptr;
    if (listing == nullptr)
    {
        if (descriptor >= 0)
            (void) ::close (descriptor);
        return;
    }

    // A duplicate shares its position with the folder's own descriptor, which an earlier listing may have moved.
    ::rewinddir (listing);
}

FolderListing::~FolderListing()
{
    if (listing != nullptr)
        (void) ::closedir (listing);
}

const struct dirent* FolderListing::next() { return listing != nullptr ? ::readdir (listing) : nullptr; }
