// Xlib's declarations come with JUCE's own, before any JUCE header, so that JUCE's loaded X library can be called.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/support/WindowEvents.h"

#include "tests/support/WindowDriver.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo::test
{
bool handlePendingWindowEvents (int timeoutMs)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return false;

    auto& x = *juce::X11Symbols::getInstance();

    {
        // A round trip: every event the server made before it is in the connection's queue afterwards.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x.xSync (display, False);
    }

    return pumpUntil (
        [&] {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            return x.xPending (display) == 0;
        },
        timeoutMs);
}
} // namespace lumo::test
