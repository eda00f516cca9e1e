#include "state/PresetFileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

// Stats the entry itself without following a final link, pairing its device and inode with the
// folder's identity; any failure gives unknown.
PresetFileIdentity PresetFileIdentity::of (const FolderHandle& folder, const char* name)
{
    struct stat info = {};
    if (! folder.isOpen() || name == nullptr || ::fstatat (folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return { { info.st_dev, info.st_ino }, folder.identity() };
}
