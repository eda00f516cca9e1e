#pragma once

#include "state/FolderHandle.h"

#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

/** Where links lead, for a walk through folders. A link's text names a folder and a name in it: that folder is opened
    once and kept for a while, so that many links into one folder far down a nest walk its path once, not once each.
    Each link is still followed as the kernel follows it, and whatever it leads to is known by what was opened, never
    by a path. Message thread. */
class LinkTargets
{
public:
    /** The folder the link name in folder leads to, opened. */
    FolderHandle open (const FolderHandle& folder, const char* name);

    /** What the link name in folder leads to, as stat sees it; false when it leads nowhere. */
    bool look (const FolderHandle& folder, const char* name, struct stat& info);

private:
    /** The open folder the link's text names as its target's parent, and the target's name in it; null for a text
        without a folder part, or ending in a part such as "..", which the kernel then follows itself. */
    const FolderHandle* parentOfTarget (const FolderHandle& folder, const char* name, std::string& target);

    std::vector<std::pair<std::string, std::unique_ptr<FolderHandle>>> parents; // by the text that names them
};
