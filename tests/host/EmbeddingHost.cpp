/*
 * Implements the GTK-like test host on Xlib. A fatal X error handler prints the failing request
 * along with the test and cycle last named by describeCurrentCycle, then ends the process. A poll
 * loop serves the plug-in's registered descriptors and timers, but only inside runFor on the
 * calling thread. A frame grants every resize and hands out that loop. A separate X connection
 * makes, focuses, messages and destroys the host's windows. Callbacks may change registrations
 * mid-pass, so both the timer and descriptor passes iterate copies and recheck the live lists.
 */
#include "EmbeddingHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumo::host
{
namespace
{
// Read by the error handler; it stays "setting up" and -1 until the first describeCurrentCycle
// call, so errors before any cycle print those.
const char* cycleWhat = "setting up";
int cycleNumber = -1;

// Never returns to Xlib: _exit skips atexit handlers and stdio flushing, which is why stderr is
// flushed by hand first.
int endTheProcess (Display* display, XErrorEvent* error)
{
    char text[128] = {};
    XGetErrorText (display, error->error_code, text, (int) sizeof (text));
    std::fprintf (stderr,
                  "X error %d (%s), request %d.%d, resource 0x%lx, in %s, cycle %d: the host ends, as GDK's handler "
                  "ends a GTK host\n",
                  (int) error->error_code,
                  text,
                  (int) error->request_code,
                  (int) error->minor_code,
                  (unsigned long) error->resourceid,
                  cycleWhat,
                  cycleNumber);
    std::fflush (stderr);
    _exit (3);
}

double now() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

void installFatalXErrorHandler() { XSetErrorHandler (endTheProcess); }

// XSetErrorHandler returns the handler it replaces, so installing ours reads the current one and
// restoring it leaves the process as found.
bool fatalXErrorHandlerIsInstalled()
{
    const auto current = XSetErrorHandler (endTheProcess);
    XSetErrorHandler (current);
    return current == endTheProcess;
}

void describeCurrentCycle (const char* what, int cycle)
{
    cycleWhat = what;
    cycleNumber = cycle;
}

//==============================================================================
void PollRunLoop::runFor (double milliseconds)
{
    // An absolute deadline; due timers fire before it is checked, so runFor(0) still fires each
    // due timer once.
    const auto end = now() + milliseconds;

    for (;;)
    {
        fireDueTimers();
        const auto start = now();

        if (start >= end)
            return;

        // The poll wait is cut to the nearest timer, clamped at 0 for overdue ones: with 20 ms
        // left and a timer due in 3.2 ms, poll waits ceil(3.2) = 4 ms.
        auto wait = end - start;

        for (const auto& timer : timers)
            wait = std::min (wait, std::max (0.0, timer.due - start));

        // Copied so that fds stays index-aligned with the watches even when a handler registers or
        // unregisters during the dispatch below.
        const auto watched = watches;
        std::vector<pollfd> fds;

        for (const auto& watch : watched)
            fds.push_back ({ watch.fd, POLLIN, 0 });

        // A timeout, an error or an interrupted poll goes back to the top, where timers fire and
        // the deadline is checked; with no watches, poll just sleeps.
        if (::poll (fds.data(), (nfds_t) fds.size(), (int) std::ceil (wait)) <= 0)
            continue;

        // Any nonzero revents counts, so POLLHUP or POLLERR on a closed descriptor also reaches
        // the handler.
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents != 0 && isWatched (watched[i])) // a call may take others' registrations away
                watched[i].handler->onFDIsSet (watched[i].fd);
    }
}

bool PollRunLoop::isWatched (const Watch& watch) const
{
    return std::any_of (watches.begin(), watches.end(), [&] (const Watch& w) {
        return w.handler == watch.handler && w.fd == watch.fd;
    });
}

void PollRunLoop::fireDueTimers()
{
    // A copy, because onTimer may add or remove timers; each entry is looked up again by handler,
    // and timers added meanwhile wait for the next pass.
    const auto due = timers;

    for (const auto& timer : due)
    {
        const auto current =
            std::find_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == timer.handler; });

        if (current == timers.end() || current->due > now())
            continue;

        // Rescheduled from now, before the callback, rather than from the old due time, so a late
        // pass fires once instead of catching up: interval 16, due 100, fired at 130 gives next
        // due 146.
        current->due = now() + current->interval;
        timer.handler->onTimer();
    }
}

Steinberg::tresult PLUGIN_API PollRunLoop::registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                                 Steinberg::Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return Steinberg::kInvalidArgument;

    watches.push_back ({ handler, fd });
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API PollRunLoop::unregisterEventHandler (Steinberg::Linux::IEventHandler* handler)
{
    // Drops every descriptor the handler registered, not one.
    watches.erase (
        std::remove_if (watches.begin(), watches.end(), [&] (const Watch& w) { return w.handler == handler; }),
        watches.end());
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API PollRunLoop::registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                          Steinberg::Linux::TimerInterval milliseconds)
{
    // A zero interval is refused; it would be due on every pass and keep poll from ever waiting.
    if (handler == nullptr || milliseconds == 0)
        return Steinberg::kInvalidArgument;

    timers.push_back ({ handler, (double) milliseconds, now() + (double) milliseconds });
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API PollRunLoop::unregisterTimer (Steinberg::Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == handler; }),
                  timers.end());
    return Steinberg::kResultTrue;
}

Steinberg::tresult PLUGIN_API PollRunLoop::queryInterface (const Steinberg::TUID iid, void** object)
{
    // Hands out this without counting a reference; addRef and release do nothing because the host
    // owns the loop.
    if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::Linux::IRunLoop_iid)
        || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid))
    {
        *object = this;
        return Steinberg::kResultOk;
    }

    *object = nullptr;
    return Steinberg::kNoInterface;
}

//==============================================================================
Steinberg::tresult PLUGIN_API ViewFrame::resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return Steinberg::kInvalidArgument;

    // Any size is granted by passing it straight to the view's onSize.
    return view->onSize (newSize);
}

Steinberg::tresult PLUGIN_API ViewFrame::queryInterface (const Steinberg::TUID iid, void** object)
{
    if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IPlugFrame_iid)
        || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid))
    {
        *object = static_cast<Steinberg::IPlugFrame*> (this);
        return Steinberg::kResultOk;
    }

    // Falls through to the run loop, so a plug-in asking the frame for IRunLoop gets the loop.
    return runLoop.queryInterface (iid, object);
}

//==============================================================================
HostWindows::HostWindows() : display (XOpenDisplay (nullptr))
{
    // Without a reachable server the display stays null and isConnected reports false; the other
    // methods assume a connection.
    if (display != nullptr)
        xembedAtom = XInternAtom (static_cast<Display*> (display), "_XEMBED", False);
}

HostWindows::~HostWindows()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

unsigned long HostWindows::createParent (int width, int height)
{
    auto* d = static_cast<Display*> (display);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = BlackPixel (d, DefaultScreen (d));
    attributes.override_redirect = True; // the bare server has no window manager to place it
    const auto window = XCreateWindow (d,
                                       DefaultRootWindow (d),
                                       0,
                                       0,
                                       (unsigned int) width,
                                       (unsigned int) height,
                                       0,
                                       CopyFromParent,
                                       InputOutput,
                                       CopyFromParent,
                                       CWBackPixel | CWOverrideRedirect,
                                       &attributes);
    XMapWindow (d, window);
    // Synced so the window exists and is mapped on the server before the plug-in, on its own
    // connection, uses its id.
    XSync (d, False);
    return window;
}

unsigned long HostWindows::createChild (unsigned long parent)
{
    auto* d = static_cast<Display*> (display);
    // An 8 by 8 mapped sibling of the view that the focus can move to.
    const auto window = XCreateSimpleWindow (d, parent, 0, 0, 8, 8, 0, 0, 0);
    XMapWindow (d, window);
    XSync (d, False);
    return window;
}

// XQueryTree lists children bottom to top, so the last child that is not hostChild wins; 0 when
// the query fails or there is none.
unsigned long HostWindows::embeddedWindowIn (unsigned long parent, unsigned long hostChild)
{
    auto* d = static_cast<Display*> (display);
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;

    if (XQueryTree (d, parent, &root, &parentOfParent, &children, &count) != 0)
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] != hostChild)
                found = children[i];

    if (children != nullptr)
        XFree (children);

    return found;
}

bool HostWindows::focus (unsigned long window)
{
    auto* d = static_cast<Display*> (display);
    XWindowAttributes attributes {};

    // Focusing an unviewable window raises BadMatch, which the fatal handler would turn into an
    // exit.
    if (XGetWindowAttributes (d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;

    XSetInputFocus (d, window, RevertToParent, CurrentTime);
    return true;
}

// Laid out per XEmbed: format 32, l[0] the time, l[1] the message, l[2] the detail, l[3] and l[4]
// the data.
void HostWindows::sendXEmbed (unsigned long window, long message, long detail, long data1, long data2)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = xembedAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = data1;
    event.xclient.data.l[4] = data2;
    XSendEvent (static_cast<Display*> (display), window, False, NoEventMask, &event);
}

void HostWindows::destroy (unsigned long window) { XDestroyWindow (static_cast<Display*> (display), window); }

void HostWindows::sync() { XSync (static_cast<Display*> (display), False); }

std::thread HostWindows::destroyLater (unsigned long window, int delayMicroseconds)
{
    // Runs on a connection opened inside the thread; if it cannot connect, nothing is destroyed.
    // The delay starts only once connected.
    return std::thread ([window, delayMicroseconds] {
        if (auto* other = XOpenDisplay (nullptr))
        {
            ::usleep ((useconds_t) delayMicroseconds);
            XDestroyWindow (other, window);
            // Synced so the destroy reaches the server before join() returns to the host.
            XSync (other, False);
            XCloseDisplay (other);
        }
    });
}

} // namespace lumo::host
