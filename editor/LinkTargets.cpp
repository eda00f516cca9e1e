/*
 * Resolves symbolic links during a folder walk by reading each link's text and splitting it into a
 * parent path and a final name. It opens each distinct parent once and keeps it in a small vector,
 * then opens or stats the final name relative to that kept parent, with links followed. When the
 * text has no slash, or ends in an empty name, "." or "..", both open and look let the kernel
 * follow the link from the link's own folder. The cache is searched by text in insertion order and
 * holds at most eight parents.
 */
#include "editor/LinkTargets.h"

#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A handful: links that point into many different folders are followed one by one, as the kernel would.
constexpr size_t parentsKept = 8;
} // namespace

FolderHandle LinkTargets::open (const FolderHandle& folder, const char* name)
{
    std::string target;
    if (const auto* parent = parentOfTarget (folder, name, target))
        return parent->openChild (target.c_str(), FolderHandle::Links::follow);
    return folder.openChild (name, FolderHandle::Links::follow);
}

bool LinkTargets::look (const FolderHandle& folder, const char* name, struct stat& info)
{
    std::string target;
    if (const auto* parent = parentOfTarget (folder, name, target))
        return ::fstatat (parent->get(), target.c_str(), &info, 0) == 0;
    return ::fstatat (folder.get(), name, &info, 0) == 0;
}

const FolderHandle* LinkTargets::parentOfTarget (const FolderHandle& folder, const char* name, std::string& target)
{
    char text[PATH_MAX];
    // readlinkat fails on a name that is not a link and never adds a terminator, and a text that
    // fills the whole buffer may be cut off, so each of these cases falls back to the kernel.
    const auto length = ::readlinkat (folder.get(), name, text, sizeof (text));
    if (length <= 0 || (size_t) length >= sizeof (text))
        return nullptr;

    const std::string linkText (text, (size_t) length);
    const auto slash = linkText.find_last_of ('/');
    if (slash == std::string::npos)
        return nullptr;

    target = linkText.substr (slash + 1);
    if (target.empty() || target == "." || target == "..")
        return nullptr;

    // For example, "/a/b/c" yields the parent "/a/b" and the target "c", and "/c" yields the
    // parent "/".
    const auto parentText = slash == 0 ? std::string ("/") : linkText.substr (0, slash);
    auto key = parentText;
    // The same relative text names a different parent from each folder, so the folder's device and
    // inode go into the key, as in "2:77:../x".
    if (parentText[0] != '/') // relative to the link's own folder
        key = std::to_string (folder.identity().device) + ":" + std::to_string (folder.identity().inode) + ":" + key;

    for (const auto& [kept, parent] : parents)
        if (kept == key)
            return parent->isOpen() ? parent.get() : nullptr;

    // Lookups never reorder entries, so the one dropped is the oldest one added.
    if (parents.size() == parentsKept)
        parents.erase (parents.begin());
    parents.emplace_back (key, std::make_unique<FolderHandle> (folder.openPath (parentText.c_str())));
    return parents.back().second->isOpen() ? parents.back().second.get() : nullptr;
}
