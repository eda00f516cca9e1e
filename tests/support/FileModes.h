#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumo::test
{
/** Sets the process's umask for its lifetime (a program started meanwhile inherits it), then puts the old one back. */
class ScopedUmask
{
public:
    explicit ScopedUmask (mode_t mask) : previous (::umask (mask)) {}
    ~ScopedUmask() { (void) ::umask (previous); }

private:
    mode_t previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedUmask)
};

/** A mode as ls and chmod write it ("0640"), so that a failure reads as one. */
inline std::string octal (int mode) { return juce::String::formatted ("%04o", mode).toStdString(); }

/** A file's permission bits (set-id and sticky bits included) in octal, links followed; "none" when it cannot be
    looked at. */
inline std::string permissionsOf (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? octal ((int) (info.st_mode & 07777)) : "none";
}

/** A file's group, links followed; (gid_t) -1 when it cannot be looked at. */
inline gid_t groupOf (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_gid : (gid_t) -1;
}

/** A group other than our own that we may give our files: any group when we are root, else one of our
    supplementary groups; none when we belong to no other group. */
inline std::optional<gid_t> anotherGroupOfOurs()
{
    const auto own = ::getegid();
    if (::geteuid() == 0)
        return own == 4242 ? 4243 : 4242; // root may give a file any group, named or not

    std::vector<gid_t> groups ((size_t) juce::jmax (0, ::getgroups (0, nullptr)));
    const auto count = ::getgroups ((int) groups.size(), groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[(size_t) i] != own)
            return groups[(size_t) i];
    return std::nullopt;
}
} // namespace lumo::test
