#pragma once

namespace lumo::test
{
/** Waits until JUCE has handled every event the screen sent before the call, a window's focus events among them:
    handled late, the first focus event of a window gives the keyboard to the window itself, away from wherever a
    test has put it since. False when the events did not come within the time. Message thread. */
bool handlePendingWindowEvents (int timeoutMs = 5000);
} // namespace lumo::test
