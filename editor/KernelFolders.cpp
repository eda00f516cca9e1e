/*
 * Finds the kernel's own folders once and answers whether an open folder is one of them or lies on
 * one of their file systems. The constructor stores the identities of /proc, /sys and /dev, then
 * reads the mount table for devices mounted at or below them, and removes the root's device and
 * the start folder's device. contain checks the file system type first, then the two sets.
 */
#include "editor/KernelFolders.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <linux/magic.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace
{
constexpr const char* kernelFolders[] = { "/proc", "/sys", "/dev" };

// Prefix match that ends on a path separator: "/dev/shm" and "/dev" match "/dev", "/devices" does
// not.
bool isAtOrBelow (const std::string& path, const std::string& folder)
{
    return path.compare (0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}
} // namespace

KernelFolders::KernelFolders (const FolderHandle& start)
{
    for (const auto* folder : kernelFolders)
    {
        struct stat info = {};
        // A folder that cannot be looked up is simply left out.
        if (::stat (folder, &info) == 0)
            folders.insert ({ info.st_dev, info.st_ino });
    }

    std::ifstream mounts ("/proc/self/mountinfo");
    std::string line;
    while (std::getline (mounts, line))
    {
        // "36 35 98:0 /mnt1 /mnt/parent rw,noatime ...": the device, then the mount point as the fifth field
        std::istringstream fields (line);
        std::string id, parent, device, mountRoot, mountPoint;
        unsigned int major = 0, minor = 0;
        // A line whose device field does not read as two numbers, such as "98:0", is skipped; that
        // one becomes makedev (98, 0).
        if ((fields >> id >> parent >> device >> mountRoot >> mountPoint)
            && std::sscanf (device.c_str(), "%u:%u", &major, &minor) == 2
            && std::any_of (std::begin (kernelFolders), std::end (kernelFolders), [&] (const char* folder) {
                   return isAtOrBelow (mountPoint, folder);
               }))
            devices.insert (makedev (major, minor));
    }

    // Never the file system's root, nor where the presets themselves lie, whatever is mounted where.
    struct stat fileSystemRoot = {};
    if (::stat ("/", &fileSystemRoot) == 0)
        devices.erase (fileSystemRoot.st_dev);
    devices.erase (start.identity().device);
}

bool KernelFolders::contain (const FolderHandle& folder) const
{
    struct statfs fileSystem = {};
    // A folder whose file system cannot be read counts as a kernel folder, so the scan skips it.
    return ::fstatfs (folder.get(), &fileSystem) != 0 || fileSystem.f_type == PROC_SUPER_MAGIC
           || fileSystem.f_type == SYSFS_MAGIC || devices.count (folder.identity().device) > 0
           || folders.count (folder.identity()) > 0;
}
