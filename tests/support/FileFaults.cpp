/*
 * Leaves files in the states that faults leave behind. makeStale backdates a file, and
 * killWriteBeforeRename kills a forked writer at the seam just before its rename.
 * runAsUnprivilegedUser runs code without root's rights, and SmallFilesystem mounts a size-limited
 * tmpfs that fill then uses up. Each helper reports failure through its result or whyNot.
 */
#include "tests/support/FileFaults.h"

#include "state/AtomicFileWrite.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lumo::test
{
namespace
{
// The user and group ids the thread takes on when it gives up root.
constexpr long nobody = 65534;
}

bool makeStale (const juce::File& file)
{
    timespec times[2] = {};
    // Both access and change times are set 60 seconds past the stale age, so the file counts as
    // stale with room to spare.
    times[0].tv_sec = times[1].tv_sec = ::time (nullptr) - staleTemporaryAgeSeconds - 60;
    return ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool killWriteBeforeRename (const juce::File& target, const juce::String& data)
{
    const auto bytes = data.toStdString(); // prepared before the fork: the child only writes and dies

    const auto pid = ::fork();
    if (pid == 0)
    {
        AtomicWriteSeam seam;
        // SIGKILL cannot be caught, so the child dies inside replaceFileAtomically, with the
        // temporary file in place and the rename not yet done.
        seam.beforeRename = [] { ::raise (SIGKILL); };
        (void) replaceFileAtomically (target, bytes.data(), bytes.size(), seam);
        ::_exit (1); // the write never got to its rename: the seam was not reached
    }

    int status = 0;
    // True only when this child was reaped and died by SIGKILL; a failed fork gives a negative pid
    // and so false.
    return pid > 0 && ::waitpid (pid, &status, 0) == pid && WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL;
}

bool runAsUnprivilegedUser (const std::function<void()>& fn)
{
    if (::geteuid() != 0)
    {
        fn();
        return true;
    }

    // The raw system calls change this thread's rights only (the C library's wrappers would change every thread's),
    // and the thread ends with them.
    auto dropped = false;
    std::thread thread ([&] {
        // The groups are dropped before the user id, since once the thread is nobody it may no
        // longer change them; && stops at the first failure.
        dropped = ::syscall (SYS_setgroups, 0, nullptr) == 0 && ::syscall (SYS_setresgid, nobody, nobody, nobody) == 0
                  && ::syscall (SYS_setresuid, nobody, nobody, nobody) == 0;
        if (dropped)
            fn();
    });
    thread.join();
    return dropped;
}

SmallFilesystem::SmallFilesystem (const juce::File& mountPoint, const juce::String& size) : folder (mountPoint)
{
    if (! folder.createDirectory().wasOk())
        reason = "cannot create " + folder.getFullPathName();
    else if (::mount ("lumo-test", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, ("size=" + size).toRawUTF8()) != 0)
        reason = "cannot mount a tmpfs (" + juce::String (std::strerror (errno)) + "; it needs root)";
    else
        mounted = true;
}

SmallFilesystem::~SmallFilesystem()
{
    if (mounted)
        (void) ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

bool SmallFilesystem::resize (const juce::String& size)
{
    return mounted
           && ::mount (
                  "lumo-test", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT, ("size=" + size).toRawUTF8())
                  == 0;
}

void SmallFilesystem::fill()
{
    const auto descriptor =
        ::open (folder.getChildFile ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return;

    const char block[512] = {};
    while (::write (descriptor, block, sizeof (block)) > 0)
    {
    }
    // The blocks stop once less than 512 bytes of room is left; single bytes then take the
    // remainder.
    while (::write (descriptor, block, 1) > 0) // the last bytes of a page
    {
    }
    (void) ::close (descriptor);
}
} // namespace lumo::test
