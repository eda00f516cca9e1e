#include "state/ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t setIdBits = S_ISUID | S_ISGID;

/** Gives the freshly created file at descriptor the group and permission bits of replaced. It was created for its
    owner alone, and no step opens it to anyone replaced was not open to: a step that fails leaves it narrower than
    replaced, never wider. */
void takeOverModeAndGroup (int descriptor, const struct stat& replaced)
{
    struct stat created = {};
    if (::fstat (descriptor, &created) != 0)
        return;

    // The owner cannot be given away; the group can, to any group the user belongs to (EPERM otherwise).
    if (created.st_gid != replaced.st_gid && ::fchown (descriptor, (uid_t) -1, replaced.st_gid) == 0)
        created.st_gid = replaced.st_gid;

    auto mode = replaced.st_mode & 07777;
    if (created.st_uid != replaced.st_uid || created.st_gid != replaced.st_gid)
        mode &= ~setIdBits; // a program's set-id rights go to no one they did not already belong to

    if (created.st_gid != replaced.st_gid)
        mode = (mode & ~(mode_t) S_IRWXG) | ((mode & S_IRWXO) << 3);

    (void) ::fchmod (descriptor, mode);
}
} // namespace

int createReplacementFile (const juce::File& path, const juce::File& replaced, mode_t newFileMode)
{
    return createReplacementFileAt (
        AT_FDCWD, path.getFullPathName().toRawUTF8(), replaced.getFullPathName().toRawUTF8(), newFileMode);
}

int createReplacementFileAt (int folderDescriptor, const char* name, const char* replacedName, mode_t newFileMode)
{
    struct stat existing = {};
    const auto replacesAFile =
        ::fstatat (folderDescriptor, replacedName, &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (existing.st_mode);

    const auto descriptor = ::openat (folderDescriptor,
                                      name,
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                      replacesAFile ? (mode_t) (S_IRUSR | S_IWUSR) : newFileMode);

    if (descriptor >= 0 && replacesAFile)
        takeOverModeAndGroup (descriptor, existing);

    return descriptor;
}
