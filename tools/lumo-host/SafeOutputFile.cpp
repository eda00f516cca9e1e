#include "tools/lumo-host/SafeOutputFile.h"

#include "state/AtomicFileWrite.h"
#include "state/ReplacementFile.h"
#include "state/Utf8Bytes.h"
#include "tools/lumo-host/NameBytes.h"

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

int registerTemporary (const NativePath& file)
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

    const auto& path = file.getBytes();

    for (int i = 0; i < maxTemporaries; ++i)
    {
        if (temporaryInUse[i] == 0 && path.size() < (size_t) PATH_MAX)
        {
            std::memcpy (temporaryPaths[i], path.c_str(), path.size() + 1);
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

constexpr std::string_view temporaryMarker = ".lumo-host-", temporaryEnding = ".tmp";
constexpr int randomHexDigits = 16;
constexpr auto temporaryNameOverhead = 1 + temporaryMarker.size() + randomHexDigits + temporaryEnding.size();

/** ".NAME.lumo-host-<16 hex>.tmp". A name too long to leave room for the rest within what the file system takes is
    cut (between two characters) in the temporary's: the random part alone keeps it unique, and the rename gives
    the output its whole name. */
std::string temporaryNameFor (const NativePath& target)
{
    const auto name = target.getFileName();
    const auto random = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                            .paddedLeft ('0', randomHexDigits)
                            .toStdString();
    return "." + std::string (Utf8Bytes::leadingCharacters (name, (size_t) maxFileNameBytes - temporaryNameOverhead))
           + std::string (temporaryMarker) + random + std::string (temporaryEnding);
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

SafeOutputFile::SafeOutputFile (const NativePath& t) : target (t) {}

SafeOutputFile::~SafeOutputFile() { discard(); }

bool SafeOutputFile::open (juce::String& error)
{
    struct stat link = {};

    if (::lstat (target.c_str(), &link) == 0 && S_ISLNK (link.st_mode))
    {
        // Replace what the link points at, and keep the link.
        if (const auto real = target.resolved(); ! real.isEmpty())
            target = real;
    }

    const auto parent = target.getParentDirectory();
    const auto cannotWrite = "cannot write " + target.readable() + ": ";
    struct stat folder = {}, existing = {};
    const auto folderError = ::stat (parent.c_str(), &folder) == 0 ? 0 : errno;
    const auto targetError = ::stat (target.c_str(), &existing) == 0 ? 0 : errno;

    if (folderError == ENOENT || folderError == ENOTDIR)
        error = cannotWrite + "the folder " + parent.readable() + " does not exist";
    else if (folderError != 0)
        error = cannotWrite + describeErrno (folderError);
    else if (! S_ISDIR (folder.st_mode))
        error = cannotWrite + parent.readable() + " is not a folder";
    else if (targetError != 0 && targetError != ENOENT)
        error = cannotWrite + describeErrno (targetError); // a name longer than the file system takes, for one
    else if (targetError == 0 && S_ISDIR (existing.st_mode))
        error = cannotWrite + "it is a folder";
    else if (targetError == 0 && ! S_ISREG (existing.st_mode))
        error = cannotWrite + "it is not a regular file";
    else if (targetError == 0 && ::access (target.c_str(), W_OK) != 0)
        // The rename would replace the file whatever its mode, so a file the user made read-only is refused here.
        error = cannotWrite
                + (errno == EACCES || errno == EPERM ? juce::String ("it is read-only") : describeErrno (errno));

    if (error.isNotEmpty())
        return false;

    // A name no one else uses, created exclusively, with the mode and group of the file it replaces; a new output
    // gets what any new file would get here.
    auto createError = 0;

    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        temporary = target.getSiblingFile (temporaryNameFor (target));
        descriptor = createReplacementFile (temporary.forSystemCalls(), target.forSystemCalls(), 0666);
        createError = descriptor < 0 ? errno : 0;

        if (createError != 0 && createError != EEXIST)
            break;
    }

    if (descriptor < 0)
    {
        error = cannotWrite + describeErrno (createError);
        temporary = {};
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
    return writeError != 0 ? "writing " + target.readable() + " failed: " + describeErrno (writeError) : juce::String();
}

bool SafeOutputFile::commit (juce::String& error)
{
    jassert (descriptor >= 0);
    const auto fail = [&] (int errorNumber) {
        error = "writing " + target.readable() + " failed: " + describeErrno (errorNumber);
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

    if (::rename (temporary.c_str(), target.c_str()) != 0)
        return fail (errno);

    committed = true;
    unregisterTemporary (cleanupSlot);

    // The rename itself reaches the disk with the folder.
    const auto folder = ::open (target.getParentDirectory().c_str(), O_RDONLY | O_CLOEXEC);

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

    if (! committed && ! temporary.isEmpty())
        ::unlink (temporary.c_str());

    unregisterTemporary (cleanupSlot);
}

bool isSameExistingFile (const NativePath& a, const NativePath& b)
{
    struct stat first = {}, second = {};
    return ::stat (a.c_str(), &first) == 0 && ::stat (b.c_str(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

} // namespace lumo::host
