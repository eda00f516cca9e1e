#include "state/AtomicFileWrite.h"

#include "state/BoundedFileRead.h"
#include "state/RealPath.h"
#include "state/ReplacementFile.h"
#include "state/XmlTextCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* temporaryEnding = ".lumo-tmp"; // never a preset's extension, so never listed as one
constexpr int randomHexDigits = 8;
constexpr int writeChunkBytes = 1 << 16;
constexpr mode_t newFileMode = 0644; // a file that replaces none: readable by all, as JUCE writes its own files

static_assert (1 + 1 + randomHexDigits + 9 == temporaryNameOverheadBytes, "\".\" + name + \".\" + hex + ending");

/** The first bytes of text that fit in maxBytes of UTF-8, cut between two characters. */
juce::String fitUtf8 (const juce::String& text, int maxBytes)
{
    auto s = text;
    while ((int) s.getNumBytesAsUTF8() > maxBytes)
        s = s.dropLastCharacters (1);
    return s;
}

juce::String temporaryNameFor (const juce::File& target)
{
    // A name of the longest kind is shortened here: the temporary's name need not hold all of it.
    const auto stem = fitUtf8 (target.getFileName(), maxFileNameBytes - temporaryNameOverheadBytes);
    const auto random = juce::String::toHexString ((int) juce::Random::getSystemRandom().nextInt())
                            .paddedLeft ('0', randomHexDigits)
                            .getLastCharacters (randomHexDigits);
    return "." + stem + "." + random + temporaryEnding;
}

/** An open temporary file, locked so that removeStaleTemporaries leaves it alone, and removed unless committed. It
    carries the mode and group of the file it is to replace from the start. */
class LockedTemporary
{
public:
    explicit LockedTemporary (const juce::File& target)
    {
        for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
        {
            file = target.getSiblingFile (temporaryNameFor (target));
            descriptor = createReplacementFile (file, target, newFileMode);
            if (descriptor < 0 && errno != EEXIST)
                break;
        }

        if (descriptor >= 0)
            (void) ::flock (descriptor, LOCK_EX | LOCK_NB);
        else
            file = juce::File();
    }

    ~LockedTemporary()
    {
        close();
        if (! committed && file != juce::File())
            (void) ::unlink (file.getFullPathName().toRawUTF8());
    }

    bool isOpen() const noexcept { return descriptor >= 0; }

    /** Every byte, in spite of short writes and interruptions; false when the device refuses any of them. */
    bool writeAll (const void* data, size_t size, size_t deviceCapacity)
    {
        const auto* bytes = static_cast<const char*> (data);
        while (size > 0)
        {
            const auto room = deviceCapacity > written ? deviceCapacity - written : 0;
            const auto chunk = std::min ({ size, (size_t) writeChunkBytes, room });
            const auto result = chunk > 0 ? ::write (descriptor, bytes, chunk) : 0;
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0)
                return false; // -1 with ENOSPC, EIO, EDQUOT..., or a device that takes nothing more

            bytes += result;
            size -= (size_t) result;
            written += (size_t) result;
        }
        return true;
    }

    /** On the disk, and of exactly the size written: only then may it replace anything. */
    bool syncAndCheck (size_t expectedSize)
    {
        struct stat info = {};
        return ::fsync (descriptor) == 0 && ::fstat (descriptor, &info) == 0 && (size_t) info.st_size == expectedSize;
    }

    void close()
    {
        if (descriptor >= 0)
            (void) ::close (descriptor); // also drops the lock
        descriptor = -1;
    }

    /** Renamed while still open and locked, so that no scan takes it for a dead write's leftover meanwhile. */
    bool renameOver (const juce::File& target)
    {
        committed = ::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
        close(); // the data is synced already; nothing a close could report is lost
        return committed;
    }

private:
    juce::File file;
    int descriptor = -1;
    size_t written = 0;
    bool committed = false;
};

/** The rename reaches the disk with the folder's entry; without it a power cut can bring back the old file. */
void syncFolder (const juce::File& folder)
{
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
    {
        (void) ::fsync (descriptor);
        (void) ::close (descriptor);
    }
}

bool isLowerHex (const juce::String& text)
{
    return text.length() == randomHexDigits && text.containsOnly ("0123456789abcdef");
}
} // namespace

juce::File resolveWriteTarget (const juce::File& target)
{
    if (! target.isSymbolicLink())
        return target;

    // Replace what the link points at and keep the link, as editors do, but only when that is a regular file: the
    // rename would otherwise put our file in place of a device, a pipe or whatever else the link leads to (as root,
    // /dev/zero itself). A link that dangles or leads anywhere else is replaced itself.
    const auto real = realPathOf (target);
    return isRegularFile (real) ? real : target;
}

bool ensureWritableParent (const juce::File& target)
{
    if (target.getFullPathName().isEmpty())
        return false;

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;
    return parent.isDirectory() && parent.hasWriteAccess();
}

namespace
{
AtomicWriteStatus replaceAtomically (const juce::File& requestedTarget,
                                     const void* data,
                                     size_t sizeInBytes,
                                     const AtomicWriteSeam& seam,
                                     bool throughLinks)
{
    if (requestedTarget.getFullPathName().isEmpty())
        return AtomicWriteStatus::noFolder;

    const auto target = throughLinks ? resolveWriteTarget (requestedTarget) : requestedTarget;
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return AtomicWriteStatus::noFolder;
    if (! folder.isDirectory())
        return AtomicWriteStatus::noFolder;

    // Checked before anything is created: the rename needs the folder, whatever the target's own mode.
    if (! folder.hasWriteAccess())
        return AtomicWriteStatus::noWriteAccess;

    LockedTemporary temporary (target);
    if (! temporary.isOpen())
        return AtomicWriteStatus::temporaryFailed;

    if ((sizeInBytes > 0 && (data == nullptr || ! temporary.writeAll (data, sizeInBytes, seam.deviceCapacity)))
        || ! temporary.syncAndCheck (sizeInBytes))
        return AtomicWriteStatus::writeFailed;

    if (seam.beforeRename)
        seam.beforeRename();

    if (! temporary.renameOver (target))
        return AtomicWriteStatus::commitFailed;

    syncFolder (folder);
    return AtomicWriteStatus::ok;
}
} // namespace

AtomicWriteStatus
replaceFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes, const AtomicWriteSeam& seam)
{
    return replaceAtomically (target, data, sizeInBytes, seam, true);
}

AtomicWriteStatus
replaceOwnFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes, const AtomicWriteSeam& seam)
{
    return replaceAtomically (target, data, sizeInBytes, seam, false);
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes)
{
    // The replacement itself checks the synced size before its rename.
    return data != nullptr && sizeInBytes > 0
           && replaceFileAtomically (target, data, sizeInBytes) == AtomicWriteStatus::ok;
}

bool isAtomicWriteTemporaryName (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.') || ! fileName.endsWith (temporaryEnding))
        return false;

    const auto withoutEnding = fileName.dropLastCharacters ((int) std::strlen (temporaryEnding));
    const auto dot = withoutEnding.lastIndexOfChar ('.');
    return dot > 0 && isLowerHex (withoutEnding.substring (dot + 1));
}

void removeStaleTemporaries (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    // The names are read as bytes: JUCE's directory iterator makes a String of every name, and one that is not UTF-8
    // (a Latin-1 name from an older system) overruns the block it is copied into. Ours always are UTF-8.
    auto* listing = ::opendir (folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return;

    while (const auto* entry = ::readdir (listing))
    {
        const auto* name = entry->d_name;
        if (name[0] != '.' || std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0
            || ! XmlTextCheck::isValidUtf8 (name, std::strlen (name)))
            continue;

        const auto file = folder.getChildFile (juce::String (juce::CharPointer_UTF8 (name)));
        if (! isAtomicWriteTemporaryName (file.getFileName()) || file.isSymbolicLink())
            continue;

        // A writer holds its temporary file locked until it is renamed or removed: a lock we can take means that
        // writer is gone.
        const auto& fullPath = file.getFullPathName();
        const auto* path = fullPath.toRawUTF8();
        const auto descriptor = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;

        struct stat opened = {}, named = {};
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat (descriptor, &opened) == 0
            && ::lstat (path, &named) == 0 && S_ISREG (opened.st_mode) && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino)
            (void) ::unlink (path);

        (void) ::close (descriptor);
    }
    (void) ::closedir (listing);
}
