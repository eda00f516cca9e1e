#include "tests/support/HeadlessDisplay.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumo::test
{
namespace
{
// What JUCE asks the server for with "only if it exists". A window manager would have made them; without one,
// JUCE gets None back and the server answers the first property change with BadAtom.
constexpr const char* windowManagerAtoms[] = {
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_CLOSE",
    "_NET_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_MOTIF_WM_HINTS",
    "_WIN_HINTS",
    "KWM_WIN_DECORATION",
    "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
};

bool internWindowManagerAtoms (const juce::String& name)
{
    auto* display = XOpenDisplay (name.toRawUTF8());

    if (display == nullptr)
        return false;

    for (const auto* atom : windowManagerAtoms)
        XInternAtom (display, atom, False);

    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace

HeadlessDisplay::HeadlessDisplay()
{
    // Never display 0: JUCE connects a process without DISPLAY to ":0.0", so a test binary that needs no screen
    // would attach to our server and die with it. Each try that finds its number taken exits at once.
    const auto firstNumber = 100 + (int) (getpid() % 800);

    for (int attempt = 0; attempt < 50 && ! isRunning(); ++attempt)
        tryStart (firstNumber + attempt);
}

void HeadlessDisplay::tryStart (int number)
{
    int fds[2];

    if (pipe (fds) != 0)
        return;

    // Xvfb writes the number to this descriptor once it accepts connections.
    const auto displayArgument = ":" + std::to_string (number);
    const auto fdText = std::to_string (fds[1]);
    const char* argv[] = { "Xvfb", displayArgument.c_str(), "-displayfd", fdText.c_str(), "-screen",
                           "0",    "1280x800x24",           "-nolisten",  "tcp",          "-noreset",
                           nullptr };

    // fork and exec rather than posix_spawn: the server must die with this process even when a test aborts or
    // ctest kills it on a timeout, or it would linger and hold the test's output pipe open.
    const auto parentPid = getpid();
    const auto pid = fork();

    if (pid == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGKILL);

        if (getppid() != parentPid) // the parent died before the line above took effect
            _exit (1);

        close (fds[0]);
        const auto devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        execvp ("Xvfb", const_cast<char**> (argv));
        _exit (127);
    }

    close (fds[1]);

    if (pid < 0)
    {
        close (fds[0]);
        return;
    }

    std::string written;
    char c = 0;

    while (read (fds[0], &c, 1) == 1 && c != '\n')
        written += c;

    close (fds[0]);

    if (written.empty()) // the number was taken: the server has exited
    {
        int status = 0;
        waitpid (pid, &status, 0);
        return;
    }

    serverPid = pid;
    displayName = ":" + juce::String (written);
    setenv ("DISPLAY", displayName.toRawUTF8(), 1);

    if (! internWindowManagerAtoms (displayName))
        displayName = {};
}

HeadlessDisplay::~HeadlessDisplay()
{
    if (serverPid > 0)
    {
        kill (serverPid, SIGTERM);
        int status = 0;
        waitpid (serverPid, &status, 0);
    }
}

//==============================================================================
ForeignWindow::ForeignWindow()
{
    auto* x = XOpenDisplay (nullptr);

    if (x == nullptr)
        return;

    display = x;
    const auto screen = DefaultScreen (x);
    window = XCreateSimpleWindow (
        x, RootWindow (x, screen), 900, 500, 200, 120, 0, BlackPixel (x, screen), WhitePixel (x, screen));
    XSync (x, False);
}

ForeignWindow::~ForeignWindow()
{
    if (auto* x = static_cast<Display*> (display))
    {
        XDestroyWindow (x, window);
        XCloseDisplay (x);
    }
}

bool ForeignWindow::takeFocus()
{
    auto* x = static_cast<Display*> (display);

    if (x == nullptr)
        return false;

    XSelectInput (x, window, StructureNotifyMask);
    XMapRaised (x, window);

    // The focus can only go to a window the server has mapped.
    for (XEvent event; XWindowEvent (x, window, StructureNotifyMask, &event) == 0 && event.type != MapNotify;)
    {
    }

    XSetInputFocus (x, window, RevertToParent, CurrentTime);
    XSync (x, False);

    ::Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (x, &focused, &revertTo);
    return focused == window;
}
} // namespace lumo::test
