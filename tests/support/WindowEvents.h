#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo::test
{
/** Waits until JUCE has handled the focus events the screen sent before the call: handled late, the first focus event
    of a window gives the keyboard to the window itself, away from wherever a test has put it since. False when they
    were not handled within the time. Message thread. */
bool handlePendingWindowEvents (juce::Component& anyComponentOnWindow, int timeoutMs = 5000);
} // namespace lumo::test
