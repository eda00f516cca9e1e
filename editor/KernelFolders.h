#pragma once

#include "state/FolderHandle.h"

#include <set>
#include <sys/types.h>

/** The kernel's own folders (/proc, /sys, /dev), which a preset scan never enters: they hold no presets, and walking
    them never ends (/proc/self leads back to the whole file system) or reads devices. Known by what they are rather
    than by a path: the devices of the file systems mounted at or below them (/dev/shm, /dev/pts, ...), the types of
    /proc and /sys wherever they are mounted, and the three folders themselves. Message thread. */
class KernelFolders
{
public:
    /** Looks them up once; never counts start's device among them, nor the file system root's. */
    explicit KernelFolders (const FolderHandle& start);

    /** The open folder is one of them, lies on one of their file systems, or cannot be told apart from them. */
    bool contain (const FolderHandle& folder) const;

private:
    std::set<dev_t> devices;
    std::set<FolderIdentity> folders;
};
