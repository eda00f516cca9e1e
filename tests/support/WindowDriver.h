#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lumo::test
{
/** Runs the message loop on this thread for the given time, so that timers, async updates and deferred deletes
    happen as they would in a host. */
void pumpMessages (int milliseconds);

/** How long a test waits for what it expects before it gives up. Only a failing test waits this long: the wait ends as
    soon as the condition holds, however slow the machine (a sanitizer build, another build beside it, a busy CPU). */
constexpr int generousWaitMs = 10000;

/** Runs the message loop until the condition holds or the time is up; returns the condition's last answer. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = generousWaitMs);

/** Runs the message loop until every juce::Timer::callAfterDelay call of at most delayMs made before this one has run,
    or the time is up; true when they have. A test that ends with such a call pending would leak it: the process
    exits before the call runs and frees itself. */
bool pumpUntilDelayedCallsHaveRun (int delayMs, int timeoutMs = generousWaitMs);

/** Real input for a component on screen: every event enters through the window's peer and takes the road a user's
    mouse or keyboard takes (hit testing, focus, key listeners, modal handling). Positions are in the target's own
    coordinates. Message thread only. */
class WindowDriver
{
public:
    WindowDriver() = default;

    void moveTo (juce::Component& target, juce::Point<int> position);
    void moveTo (juce::Component& target) { moveTo (target, centreOf (target)); }

    void press (juce::Component& target, juce::Point<int> position, juce::ModifierKeys buttonAndKeys);
    void release (juce::Component& target, juce::Point<int> position, juce::ModifierKeys keys = {});

    /** Move, press and release with the left button (held keys in `keys`). */
    void click (juce::Component& target, juce::Point<int> position, juce::ModifierKeys keys = {});
    void click (juce::Component& target) { click (target, centreOf (target)); }
    void rightClick (juce::Component& target, juce::Point<int> position);
    void rightClick (juce::Component& target) { rightClick (target, centreOf (target)); }
    void doubleClick (juce::Component& target, juce::Point<int> position);
    void doubleClick (juce::Component& target) { doubleClick (target, centreOf (target)); }

    /** Left-button drag in equal steps; `keys` are held throughout. */
    void drag (juce::Component& target,
               juce::Point<int> from,
               juce::Point<int> to,
               int steps = 8,
               juce::ModifierKeys keys = {});

    void wheel (juce::Component& target, juce::Point<int> position, float deltaY, juce::ModifierKeys keys = {});

    /** A key press delivered to the window holding `anyComponentOnWindow`, as the keyboard would; returns whether
        something used it. */
    bool pressKey (juce::Component& anyComponentOnWindow, const juce::KeyPress& key);

    /** Types each character as a key press. */
    void type (juce::Component& anyComponentOnWindow, const juce::String& text);

    static juce::Point<int> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre(); }

    /** Moves the screen's own pointer along with every mouse event from now on. JUCE asks the screen where the
        pointer is when it decides whether a click outside a call-out box landed on what opened it; events sent
        through the peer alone leave the pointer behind. Off by default: the screen reports the pointer's moves
        back later, as plain moves, and a test that holds a button across a message loop would see the button
        let go. */
    void setMovesScreenPointer (bool shouldMove) noexcept { movesScreenPointer = shouldMove; }

private:
    void send (juce::Component& target, juce::Point<int> position, juce::ModifierKeys mods);
    juce::int64 nextEventTime();

    juce::int64 lastTime = 0;
    bool movesScreenPointer = false;
};
} // namespace lumo::test
