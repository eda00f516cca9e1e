#include "editor/LinkOpener.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
LinkOpener::Opener& replacementOpener()
{
    static LinkOpener::Opener opener;
    return opener;
}

// The system's browser, then the usual ones, as JUCE tries them. The page is the shell's first argument and never
// part of the command's text, so no address can change what runs.
constexpr const char* browserCommand = "xdg-open \"$1\" || /etc/alternatives/x-www-browser \"$1\" || firefox \"$1\" "
                                       "|| mozilla \"$1\" || google-chrome \"$1\" || chromium-browser \"$1\" "
                                       "|| opera \"$1\" || konqueror \"$1\"";

/** Starts the browser on the page without leaving a child in the host. JUCE's launchInDefaultBrowser forks the
    browser's shell and never waits for it, so every click left a dead process in the host until the host ended. Here
    a short-lived child starts the shell in a session of its own and leaves at once, and is waited for straight away,
    which takes no longer than a fork: the shell then belongs to the system, which reaps it when the browser has
    started. Returns false when no process could be started. */
bool launchBrowser (const juce::URL& page)
{
    // Made before the fork: the children of a process with many threads only exec or leave.
    const auto address = page.toString (true).toStdString();
    const char* const arguments[] = { "/bin/sh", "-c", browserCommand, "lumo-link", address.c_str(), nullptr };

    const auto child = ::fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        const auto browser = ::fork();

        if (browser == 0)
        {
            ::setsid();
            ::execve (arguments[0], const_cast<char* const*> (arguments), environ);
            ::_exit (127);
        }

        ::_exit (browser < 0 ? 1 : 0);
    }

    auto status = 0;
    auto reaped = ::waitpid (child, &status, 0);

    while (reaped < 0 && errno == EINTR)
        reaped = ::waitpid (child, &status, 0);

    // A host that lets the system reap its children for it leaves nothing to wait for.
    return reaped < 0 || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
}
} // namespace

void LinkOpener::open (const juce::URL& page)
{
    // A copy: the opener may replace itself while it runs.
    if (const auto replacement = replacementOpener())
    {
        replacement (page);
        return;
    }

    launchBrowser (page);
}

void LinkOpener::setOpener (Opener opener) { replacementOpener() = std::move (opener); }
