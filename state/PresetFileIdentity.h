#pragma once

#include "state/FolderHandle.h"

/** Which file a preset list showed, and in which folder: the device and inode of the file's own entry (a link is known
    as the link itself) and of the folder it was found in, as the list's scan saw them. A delete removes a listed preset
    only while its name still leads to these two. */
struct PresetFileIdentity
{
    FolderIdentity file;
    FolderIdentity folder;

    bool isKnown() const noexcept { return file.isKnown() && folder.isKnown(); }

    /** The entry name in the open folder: unknown when there is none. */
    static PresetFileIdentity of (const FolderHandle& folder, const char* name);
};
