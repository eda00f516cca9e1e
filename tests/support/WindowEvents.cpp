// Xlib's declarations come with JUCE's own, before any JUCE header, so that JUCE's connection to the screen can be
// read with them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/support/WindowEvents.h"

#include "tests/support/WindowDriver.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo::test
{
namespace
{
    // Looks at every event waiting in the connection's queue and takes none of them.
    Bool notesAFocusEvent (Display*, XEvent* event, XPointer found)
    {
        if (event->type == FocusIn || event->type == FocusOut)
            *reinterpret_cast<bool*> (found) = true;

        return False;
    }
} // namespace

bool handlePendingWindowEvents (juce::Component& anyComponentOnWindow, int timeoutMs)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* peer = anyComponentOnWindow.getPeer();

    if (display == nullptr || peer == nullptr)
        return false;

    const auto window = (Window) peer->getNativeHandle();
    Atom nudge = 0;

    {
        // A round trip: every event the server made before it is in the connection's queue afterwards.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (display, False);
        nudge = XInternAtom (display, "LUMO_TEST_NUDGE", False);
    }

    // Other events keep coming while the meters move, so the queue is seldom empty: what counts is that no focus event
    // is left in it. Looking reads what the connection holds into the queue, where JUCE, which waits for the connection
    // to have something to read, would not see it: a message of no meaning to the window makes it read again.
    return pumpUntil (
        [display, window, nudge] {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            auto found = false;
            XEvent event;
            XCheckIfEvent (display, &event, notesAFocusEvent, reinterpret_cast<XPointer> (&found));

            if (found)
            {
                XEvent message {};
                message.xclient.type = ClientMessage;
                message.xclient.window = window;
                message.xclient.message_type = nudge;
                message.xclient.format = 32;
                XSendEvent (display, window, False, NoEventMask, &message);
                XFlush (display);
            }

            return ! found;
        },
        timeoutMs);
}
} // namespace lumo::test
