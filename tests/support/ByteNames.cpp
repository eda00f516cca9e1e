/*
 * Filesystem helpers for tests that compare folder contents byte for byte. readFile reads a file.
 * writeFile writes one and creates its parent folders. treeOf lists each entry below a folder
 * recursively as a sorted "path = contents" line. removeTree deletes a folder tree without
 * following links. escaped turns bytes into printable text for failure messages.
 */
#include "tests/support/ByteNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::test::bytenames
{
// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile (const std::string& path)
{
    std::string bytes;
    if (auto* file = std::fopen (path.c_str(), "rb"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
            bytes.append (buffer, n);
        std::fclose (file);
    }
    return bytes;
}

namespace
{
// Uses lstat, so links are listed with their target and never followed; only real folders are
// recursed into.
void listInto (const std::string& folder, const std::string& relative, std::vector<std::string>& out)
{
    auto* listing = ::opendir (folder.c_str());
    if (listing == nullptr)
        return;

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name (entry->d_name);
        if (name == "." || name == "..")
            continue;

        const auto path = folder + "/" + name;
        const auto shown = relative.empty() ? name : relative + "/" + name;
        struct stat info = {};
        // Entries that vanish or cannot be stat'd are left out of the listing.
        if (::lstat (path.c_str(), &info) != 0)
            continue;

        if (S_ISLNK (info.st_mode))
        {
            char target[4096] = {};
            // readlink does not add a terminator, so its returned length is used. A failure
            // returns -1 and gives an empty target.
            const auto length = ::readlink (path.c_str(), target, sizeof (target) - 1);
            out.push_back (shown + " = <link to " + std::string (target, length > 0 ? (size_t) length : 0) + ">");
        }
        else if (S_ISDIR (info.st_mode))
        {
            out.push_back (shown + " = <folder>");
            listInto (path, shown, out);
        }
        else
        {
            // Anything that is neither a regular file nor a folder is shown as <special> instead
            // of being read.
            out.push_back (shown + " = " + (S_ISREG (info.st_mode) ? readFile (path) : std::string ("<special>")));
        }
    }
    ::closedir (listing);
}

int removeEntry (const char* path, const struct stat*, int, struct FTW*)
{
    (void) ::remove (path);
    return 0; // on to the next, whatever this one did
}
} // namespace

std::string pathIn (const juce::File& folder, const std::string& relativePath)
{
    // The two parts are joined as they are, with no normalising of repeated or trailing slashes.
    return folder.getFullPathName().toStdString() + "/" + relativePath;
}

bool makeFolders (const std::string& path)
{
    // The search starts at index 1, so a leading '/' is not tried as an empty folder. For "/a/b",
    // "/a" is made first, then "/a/b", and EEXIST is accepted for both.
    for (auto slash = path.find ('/', 1);; slash = path.find ('/', slash + 1))
    {
        const auto part = path.substr (0, slash);
        if (::mkdir (part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool writeFile (const std::string& path, const std::string& text)
{
    const auto slash = path.rfind ('/');
    // A file directly under the root or without any slash needs no folders made.
    if (slash != std::string::npos && slash > 0 && ! makeFolders (path.substr (0, slash)))
        return false;

    auto* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const auto written = std::fwrite (text.data(), 1, text.size(), file) == text.size();
    // fclose is checked as well, because buffered data can still fail to write when the file is
    // closed.
    return std::fclose (file) == 0 && written;
}

std::vector<std::string> treeOf (const std::string& folder)
{
    std::vector<std::string> out;
    listInto (folder, {}, out);
    // Sorting makes the listing independent of the order readdir returns entries in.
    std::sort (out.begin(), out.end());
    return out;
}

// FTW_DEPTH visits children before their folder, so each folder is empty when removed. FTW_PHYS
// keeps links from being followed. At most 16 descriptors stay open.
void removeTree (const std::string& folder) { (void) ::nftw (folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::string escaped (const std::string& bytes)
{
    std::string out;
    for (const auto c : bytes)
    {
        const auto byte = (unsigned char) c;
        // Printable ASCII is kept as is, and every other byte becomes \x with two hex digits; for
        // example, byte 0x0a becomes "\x0a".
        if (byte >= 0x20 && byte < 0x7f)
        {
            out += c;
            continue;
        }
        // Five bytes hold the four characters plus the terminator.
        char hex[5];
        std::snprintf (hex, sizeof (hex), "\\x%02x", byte);
        out += hex;
    }
    return out;
}
} // namespace lumo::test::bytenames
