#include "tools/lumo-host/SafeOutputFile.h"

#include "state/RealPath.h"
#include "state/ReplacementFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::host
{
namespace
{
// Temporary files to remove when the process is interrupted (Ctrl-C on a long render). Fixed storage, so that the
// signal handler touches nothing but these and unlink().
constexpr int maxTemporaries = 4;
char temporaryPaths[maxTemporaries][PATH_MAX];
volatile std::sig_atomic_t temporaryInUse[maxTemporaries];

extern "C" void removeTemporariesAndStop (int signalNumber)
{
    for (int i = 0; i < maxTemporaries; ++i)
        if (temporaryInUse[i] != 0)
            ::unlink (temporaryPaths[i]);

    ::signal (signalNumber, SIG_DFL);
    ::raise (signalNumber);
}

int registerTemporary (const juce::File& file)
{
    static const auto handlersInstalled = [] {
        struct sigaction action = {};
        action.sa_handler = removeTemporariesAndStop;
        sigemptyset (&action.sa_mask);

        for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
            ::sigaction (signalNumber, &action, nullptr);

        return true;
    }();
    juce::ignoreUnused (handlersInstalled);

    const auto path = file.getFullPathName();

    for (int i = 0; i < maxTemporaries; ++i)
    {
        if (temporaryInUse[i] == 0 && path.getNumBytesAsUTF8() < (size_t) PATH_MAX)
        {
            std::memcpy (temporaryPaths[i], path.toRawUTF8(), path.getNumBytesAsUTF8() + 1);
            temporaryInUse[i] = 1;
            return i;
        }
    }

    return -1;
}

void unregisterTemporary (int& slot) noexcept
{
    if (slot >= 0)
        temporaryInUse[slot] = 0;

    slot = -1;
}

juce::String describeErrno (int errorNumber) { return std::strerror (errorNumber); }

/** Why the user may not write an existing file (an errno), or 0. The rename would replace the file whatever its
    mode, so a file the user made read-only is checked here, before anything is rendered. */
int existingFileRefusesWriting (const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;
    return ::access (file.getFullPathName().toRawUTF8(), W_OK) == 0 ? 0 : errno;
}

/** Writes straight into the temporary file's descriptor; a failure goes to its SafeOutputFile. */
class TemporaryFileStream : public juce::OutputStream
{
public:
    TemporaryFileStream (int fd, SafeOutputFile& o) : descriptor (fd), owner (o) {}

    void flush() override {}

    bool setPosition (juce::int64 newPosition) override
    {
        if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
        {
            owner.noteWriteError (errno);
            return false;
        }

        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        const auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0)
        {
            const auto written = ::write (descriptor, bytes, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                owner.noteWriteError (written < 0 ? errno : ENOSPC);
                return false;
            }

            bytes += written;
            numBytes -= (size_t) written;
            position += written;
        }

        return true;
    }

private:
    int descriptor;
    SafeOutputFile& owner;
    juce::int64 position = 0;
};
} // namespace

SafeOutputFile::SafeOutputFile (const juce::File& t) : target (t) {}

SafeOutputFile::~SafeOutputFile() { discard(); }

bool SafeOutputFile::open (juce::String& error)
{
    if (target.isSymbolicLink())
    {
        // Replace what the link points at, and keep the link.
        if (const auto real = realPathOf (target); real != juce::File())
            target = real;
    }

    const auto parent = target.getParentDirectory();
    struct stat existing = {};

    if (! parent.exists())
        error =
            "cannot write " + target.getFullPathName() + ": the folder " + parent.getFullPathName() + " does not exist";
    else if (! parent.isDirectory())
        error = "cannot write " + target.getFullPathName() + ": " + parent.getFullPathName() + " is not a folder";
    else if (target.isDirectory())
        error = "cannot write " + target.getFullPathName() + ": it is a folder";
    else if (::stat (target.getFullPathName().toRawUTF8(), &existing) == 0 && ! S_ISREG (existing.st_mode))
        error = "cannot write " + target.getFullPathName() + ": it is not a regular file";
    else if (const auto refused = existingFileRefusesWriting (target); refused != 0)
        error = "cannot write " + target.getFullPathName() + ": "
                + (refused == EACCES || refused == EPERM ? juce::String ("it is read-only") : describeErrno (refused));

    if (error.isNotEmpty())
        return false;

    // A name no one else uses, created exclusively, with the mode and group of the file it replaces; a new output
    // gets what any new file would get here.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        temporary =
            parent.getChildFile ("." + target.getFileName() + ".lumo-host-"
                                 + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
        descriptor = createReplacementFile (temporary, target, 0666);

        if (descriptor < 0 && errno != EEXIST)
            break;
    }

    if (descriptor < 0)
    {
        error = "cannot write " + target.getFullPathName() + ": " + describeErrno (errno);
        temporary = juce::File();
        return false;
    }

    cleanupSlot = registerTemporary (temporary);
    return true;
}

std::unique_ptr<juce::OutputStream> SafeOutputFile::createStream()
{
    jassert (descriptor >= 0);
    return std::make_unique<TemporaryFileStream> (descriptor, *this);
}

void SafeOutputFile::noteWriteError (int errorNumber) noexcept
{
    if (writeError == 0)
        writeError = errorNumber;
}

juce::String SafeOutputFile::describeWriteError() const
{
    return writeError != 0 ? "writing " + target.getFullPathName() + " failed: " + describeErrno (writeError)
                           : juce::String();
}

bool SafeOutputFile::commit (juce::String& error)
{
    jassert (descriptor >= 0);
    const auto fail = [&] (int errorNumber) {
        error = "writing " + target.getFullPathName() + " failed: " + describeErrno (errorNumber);
        discard();
        return false;
    };

    if (writeError != 0)
        return fail (writeError);

    if (::fsync (descriptor) != 0)
        return fail (errno);

    const auto closed = ::close (descriptor);
    descriptor = -1;

    if (closed != 0)
        return fail (errno);

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return fail (errno);

    committed = true;
    unregisterTemporary (cleanupSlot);

    // The rename itself reaches the disk with the folder.
    const auto folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }

    return true;
}

void SafeOutputFile::discard() noexcept
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;

    if (! committed && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    unregisterTemporary (cleanupSlot);
}

bool isSameExistingFile (const juce::File& a, const juce::File& b)
{
    struct stat first = {}, second = {};
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0
           && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

} // namespace lumo::host
