/*
 * Runs a program as a child process and reports what it wrote to standard output and standard
 * error, how it ended and its peak memory. runTool prepares the argument and environment arrays
 * (the environment from childEnvironment) before forking, so the child only redirects its
 * descriptors, optionally drops rights and calls execve. The parent closes its copies of the write
 * ends and may start the whileRunning callback on a thread. drain then reads both streams until
 * each ends, and only after that does wait4 reap the child. runTool passes the terminal slave
 * descriptor to drain by reference, because drain closes it once standard output ends.
 */
#include "ToolProcess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The current process environment, walked by childEnvironment.
extern char** environ;

namespace lumo::test
{
namespace
{
// Used as both the user id and the group id when rights are dropped.
constexpr uid_t nobody = 65534;

/** Reads both descriptors until each reports end of file (a pipe) or an error (a terminal whose other end closed).
    Once standard output ends the tool has gone, and our own end of its terminal is closed too, so that the terminal
    reports its end once drained. */
void drain (int outDescriptor, int errDescriptor, int& terminalToClose, juce::String& out, juce::String& err)
{
    juce::MemoryOutputStream outBytes, errBytes;
    // poll ignores an entry whose descriptor is negative, so setting fd to -1 takes an ended
    // stream out of later rounds.
    pollfd fds[] = { { outDescriptor, POLLIN, 0 }, { errDescriptor, POLLIN, 0 } };
    juce::MemoryOutputStream* sinks[] = { &outBytes, &errBytes };
    // The number of streams that have not yet ended; the loop stops when both have.
    int open = 2;

    while (open > 0)
    {
        // A timeout of -1 blocks until a stream is readable or hung up; EINTR just polls again,
        // and any other error stops reading with what was collected so far.
        if (::poll (fds, 2, -1) < 0 && errno != EINTR)
            break;

        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;

            char buffer[4096];
            // A hang-up also sets revents, so a closed pipe still gets this read, which returns 0.
            const auto got = ::read (fds[i].fd, buffer, sizeof (buffer));

            if (got > 0)
                sinks[i]->write (buffer, (size_t) got);
            else if (got == 0 || errno != EINTR)
            {
                fds[i].fd = -1;
                --open;

                // The parent holds its own copy of the terminal slave, and while it is open the
                // master never reports an end; closing it when standard output ends lets standard
                // error drain and then finish.
                if (i == 0 && terminalToClose >= 0)
                {
                    ::close (terminalToClose);
                    terminalToClose = -1;
                }
            }
        }
    }

    // Both streams are decoded only after both have ended.
    out = outBytes.toUTF8();
    err = errBytes.toUTF8();
}

/** Our environment with HOME replaced and each sanitizer's exit status after a report set to sanitizerExitCode,
    after any options already there, so that it wins over an exitcode given earlier. */
std::vector<std::string> childEnvironment (const juce::File& home)
{
    const juce::StringArray sanitizerOptions { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" };
    const auto exitCodeOption = "exitcode=" + juce::String (sanitizerExitCode);
    std::map<juce::String, juce::String> options;
    // HOME goes first and the inherited HOME is skipped below, so only the given one remains.
    std::vector<std::string> texts { "HOME=" + home.getFullPathName().toStdString() };

    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const juce::String text (*variable);
        const auto name = text.upToFirstOccurrenceOf ("=", false, false);

        // The sanitizer variables are held back here so they can be written again with the exit
        // code appended.
        if (sanitizerOptions.contains (name))
            options[name] = text.fromFirstOccurrenceOf ("=", false, false);
        else if (name != "HOME")
            texts.emplace_back (*variable);
    }

    // All four are written even when absent: ASAN_OPTIONS=detect_leaks=1 becomes
    // ASAN_OPTIONS=detect_leaks=1:exitcode=66, and a missing one becomes ASAN_OPTIONS=exitcode=66.
    for (const auto& name : sanitizerOptions)
    {
        // operator[] yields an empty value for a name that was never set.
        const auto& given = options[name];
        texts.push_back ((name + "=" + given + (given.isEmpty() ? "" : ":") + exitCodeOption).toStdString());
    }

    return texts;
}
} // namespace

ToolResult runTool (const juce::String& program, const juce::StringArray& args, const ToolRunSettings& settings)
{
    std::vector<std::string> texts;

    for (const auto& arg : args)
        texts.push_back (arg.toStdString());

    return runTool (program, texts, settings);
}

ToolResult runTool (const juce::String& program, const std::vector<std::string>& args, const ToolRunSettings& settings)
{
    // errPipe starts at -1 so that later code can tell whether it was ever opened.
    int outPipe[2], errPipe[2] = { -1, -1 };
    int terminal = -1, terminalSlave = -1;

    // An early return gives a default ToolResult, whose exitCode is -1. Every descriptor is opened
    // close-on-exec; dup2 clears that flag on the copies, so only descriptors 0, 1 and 2 survive
    // execve.
    if (::pipe2 (outPipe, O_CLOEXEC) != 0)
        return {};

    if (settings.stderrOnTerminal)
    {
        terminal = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);

        if (terminal < 0 || ::grantpt (terminal) != 0 || ::unlockpt (terminal) != 0)
            return {};

        terminalSlave = ::open (::ptsname (terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);

        if (terminalSlave < 0)
            return {};
    }
    else if (::pipe2 (errPipe, O_CLOEXEC) != 0)
        return {};

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> argumentTexts { program.toStdString() };

    // argv points into these strings, so argumentTexts must stay unchanged until execve.
    argumentTexts.insert (argumentTexts.end(), args.begin(), args.end());

    std::vector<char*> argv;

    for (auto& text : argumentTexts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    auto environmentTexts = childEnvironment (settings.home);
    std::vector<char*> envp;

    for (auto& text : environmentTexts)
        envp.push_back (text.data());

    envp.push_back (nullptr);
    const auto directory = settings.workingDirectory.getFullPathName().toStdString();
    // Rights are dropped only when running as root.
    const auto dropRights = settings.asUnprivilegedUser && ::geteuid() == 0;

    const auto pid = ::fork();

    if (pid == 0)
    {
        const auto input = ::open ("/dev/null", O_RDONLY);
        const auto errTarget = settings.stderrOnTerminal ? terminalSlave : errPipe[1];

        // Setup failures exit with 127, the same status as a failed execve. A failed rights drop
        // uses 126, so the two cases can be told apart.
        if (input < 0 || errTarget < 0 || ::chdir (directory.c_str()) != 0 || ::dup2 (input, 0) < 0
            || ::dup2 (outPipe[1], 1) < 0 || ::dup2 (errTarget, 2) < 0)
            ::_exit (127);

        // The groups and the group id are changed before setuid, because once the user is nobody
        // those calls are refused.
        if (dropRights && (::setgroups (0, nullptr) != 0 || ::setgid (nobody) != 0 || ::setuid (nobody) != 0))
            ::_exit (126);

        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    ::close (outPipe[1]);

    if (errPipe[1] >= 0)
        ::close (errPipe[1]);

    std::thread alongside;

    // The child is not reaped until wait4 below, so the pid the callback receives stays valid
    // while the callback runs.
    if (pid > 0 && settings.whileRunning)
        alongside = std::thread ([&settings, pid] { settings.whileRunning (pid); });

    ToolResult result;
    // drain may close terminalSlave and set it to -1; the check after it closes the slave only if
    // drain has not.
    drain (outPipe[0], settings.stderrOnTerminal ? terminal : errPipe[0], terminalSlave, result.out, result.err);

    if (terminalSlave >= 0)
        ::close (terminalSlave);

    ::close (outPipe[0]);
    ::close (settings.stderrOnTerminal ? terminal : errPipe[0]);

    if (alongside.joinable())
        alongside.join();

    int status = 0;
    rusage usage {};

    // wait4 also returns the child's resource usage; ru_maxrss is reported in kilobytes on Linux.
    if (pid > 0 && ::wait4 (pid, &status, 0, &usage) == pid)
    {
        // A child ended by a signal gets -1 here and the signal number below.
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        result.signalNumber = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        result.peakMemoryKb = usage.ru_maxrss;
    }

    return result;
}

} // namespace lumo::test
