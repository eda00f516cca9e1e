#pragma once

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor")
#include <pluginterfaces/gui/iplugview.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <thread>
#include <vector>

// A host that embeds a plug-in's view the way a DAW built on GTK does, without JUCE on its side: the parent X window
// is its own, made on an X connection of its own; the plug-in's run loop is its own poll loop on its GUI thread; and
// any X error ends the process, as GDK's X error handler does.
namespace lumo::host
{

/** Installs the process's X error handler of such a host: it prints the error and ends the process at once. */
void installFatalXErrorHandler();

/** True while the process's X error handler is still that one: a plug-in must give it back exactly as it found it. */
bool fatalXErrorHandlerIsInstalled();

/** What the fatal handler prints beside an error: which cycle of which test was running. */
void describeCurrentCycle (const char* what, int cycle);

//==============================================================================
/** The run loop the host hands the plug-in's views: the file descriptors and timers the plug-in registers, served on
    the thread that calls runFor(), the host's GUI thread. */
class PollRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    virtual ~PollRunLoop() = default;

    /** Serves what is registered for about this long. */
    void runFor (double milliseconds);

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; } // owned by the host
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Watch
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        double interval, due;
    };

    bool isWatched (const Watch& watch) const;
    void fireDueTimers();

    std::vector<Watch> watches;
    std::vector<Timer> timers;
};

/** The frame the host gives each view: it grants every size the view asks for and hands out the run loop. */
class ViewFrame : public Steinberg::IPlugFrame
{
public:
    explicit ViewFrame (PollRunLoop& loop) : runLoop (loop) {}
    virtual ~ViewFrame() = default;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; } // owned by the host
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    PollRunLoop& runLoop;
};

//==============================================================================
/** The host's side of the X server, on a connection of its own: its windows and the XEmbed messages it sends. */
class HostWindows
{
public:
    HostWindows();
    ~HostWindows();

    bool isConnected() const noexcept { return display != nullptr; }

    /** A mapped top-level window of the given size, the parent a host hands a view. */
    unsigned long createParent (int width, int height);

    /** A mapped child window, a widget of the host's own beside the embedded view. */
    unsigned long createChild (unsigned long parent);

    /** The window the plug-in made in the parent, other than the host's own child; 0 when there is none. */
    unsigned long embeddedWindowIn (unsigned long parent, unsigned long hostChild);

    /** Gives the window the keyboard focus when it is on screen; false when it is not. */
    bool focus (unsigned long window);

    /** Sends an XEmbed message (EMBEDDED_NOTIFY, FOCUS_IN, FOCUS_OUT, ...) to an embedded window. */
    void sendXEmbed (unsigned long window, long message, long detail = 0, long data1 = 0, long data2 = 0);

    void destroy (unsigned long window);
    void sync();

    /** Destroys the window after the delay from another connection on a thread of its own, as a window manager or
        another client may while the plug-in handles its messages. Join the thread before the next X call of the
        host that names the window. */
    static std::thread destroyLater (unsigned long window, int delayMicroseconds);

private:
    void* display = nullptr; // Xlib's Display, kept opaque: its header's macros clash with JUCE's names
    unsigned long xembedAtom = 0;

    JUCE_DECLARE_NON_COPYABLE (HostWindows)
};

namespace xembed
{
constexpr long embeddedNotify = 0, focusIn = 4, focusOut = 5;
}

} // namespace lumo::host
