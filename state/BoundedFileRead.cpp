#include "state/BoundedFileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int d) noexcept : descriptor (d) {}
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }
    int get() const noexcept { return descriptor; }

private:
    const int descriptor;
    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};

/** Reads until the end of the file or until more than maxBytes have come; false for a read error or too much. */
bool readAll (int descriptor, size_t expectedBytes, size_t maxBytes, juce::MemoryBlock& out)
{
    // one byte beyond what we expect, so that a file grown since it was looked at is noticed
    size_t capacity = juce::jmin (expectedBytes, maxBytes) + 1;
    out.setSize (capacity);
    size_t total = 0;

    for (;;)
    {
        if (total == capacity)
        {
            if (capacity > maxBytes)
                return false;
            capacity = juce::jmin (capacity * 2, maxBytes + 1);
            out.setSize (capacity);
        }

        const auto got = ::read (descriptor, static_cast<char*> (out.getData()) + total, capacity - total);
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        total += (size_t) got;
    }

    out.setSize (total);
    return true;
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat info;
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    out.reset();
    return file != juce::File() && readRegularFileAt (AT_FDCWD, file.getFullPathName().toRawUTF8(), maxBytes, out);
}

bool readRegularFileAt (
    int folderDescriptor, const char* name, size_t maxBytes, juce::MemoryBlock& out, bool followLinks)
{
    out.reset();
    const auto noFollow = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;

    // Looked at before it is opened, so that no device is ever opened; a FIFO swapped in after this look opens at
    // once without blocking and is refused by the second look, at what was really opened.
    struct stat info;
    if (name == nullptr || ::fstatat (folderDescriptor, name, &info, noFollow) != 0 || ! S_ISREG (info.st_mode))
        return false;

    const ScopedDescriptor descriptor (::openat (
        folderDescriptor, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)));
    if (descriptor.get() < 0)
        return false;

    if (::fstat (descriptor.get(), &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0
        || (juce::uint64) info.st_size > (juce::uint64) maxBytes)
        return false;

    if (! readAll (descriptor.get(), (size_t) info.st_size, maxBytes, out))
    {
        out.reset();
        return false;
    }
    return true;
}
