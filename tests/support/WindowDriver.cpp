/*
 * Runs the message loop for tests and sends synthetic mouse, wheel and key events straight into a
 * component's peer. Every mouse event goes through send, which converts the position, sets JUCE's
 * global modifier state and stamps the event with a time from nextEventTime. click, drag and the
 * other gestures are sequences of moveTo, press and release. send leaves the global modifiers set,
 * while wheel and pressKey reset them afterwards.
 */
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace lumo::test
{
void pumpMessages (int milliseconds)
{
    // At least 1 ms, so a request of zero or less still runs the loop for a moment.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (1, milliseconds));
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        // Unsigned subtraction stays right when the millisecond counter wraps. After the timeout
        // the condition is asked once more, so one that came true during the last pump still
        // counts.
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
            return condition();

        pumpMessages (5);
    }

    return true;
}

bool pumpUntilDelayedCallsHaveRun (int delayMs, int timeoutMs)
{
    // JUCE's timers fire in the order they fall due, and a timer falls due after those of the same delay started
    // before it: once this one has run, so have they. The flag is shared, so a late call never writes to a dead stack.
    auto hasRun = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (delayMs, [hasRun] { *hasRun = true; });
    return pumpUntil ([hasRun] { return *hasRun; }, timeoutMs);
}

juce::int64 WindowDriver::nextEventTime()
{
    // Strictly increasing, so that JUCE never sees two events at one instant, yet close enough for double clicks.
    lastTime = juce::jmax (lastTime + 1, juce::Time::currentTimeMillis());
    return lastTime;
}

void WindowDriver::send (juce::Component& target, juce::Point<int> position, juce::ModifierKeys mods)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr) << "the target is not on screen";

    // Converts from the target's coordinates into those of the peer's top-level component, which
    // is what handleMouseEvent takes.
    const auto inPeer = peer->getComponent().getLocalPoint (&target, position.toFloat());

    if (movesScreenPointer)
        juce::Desktop::setMousePosition (peer->localToGlobal (inPeer).roundToInt());

    // Set before the event, so handlers that read the global state see the same buttons and keys
    // that the event carries.
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            inPeer,
                            mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            nextEventTime());
}

void WindowDriver::moveTo (juce::Component& target, juce::Point<int> position)
{
    // Keeps the held keys but drops the buttons, so if a button is down this move counts as its
    // release.
    send (target, position, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
}

void WindowDriver::press (juce::Component& target, juce::Point<int> position, juce::ModifierKeys buttonAndKeys)
{
    send (target, position, buttonAndKeys);
}

void WindowDriver::release (juce::Component& target, juce::Point<int> position, juce::ModifierKeys keys)
{
    // An event without a button that follows one with a button is what JUCE takes as the button
    // going up.
    send (target, position, keys.withoutMouseButtons());
}

void WindowDriver::click (juce::Component& target, juce::Point<int> position, juce::ModifierKeys keys)
{
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    moveTo (target, position);
    press (target, position, keys.withFlags (juce::ModifierKeys::leftButtonModifier));

    // The press may have closed or deleted what was clicked; the release goes to the same place on screen.
    if (safeTarget != nullptr)
        release (target, position, keys);
}

void WindowDriver::rightClick (juce::Component& target, juce::Point<int> position)
{
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    moveTo (target, position);
    press (target, position, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));

    if (safeTarget != nullptr)
        release (target, position);
}

void WindowDriver::doubleClick (juce::Component& target, juce::Point<int> position)
{
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    // Two clicks whose timestamps from nextEventTime lie close together, so JUCE can count the
    // second as a double click.
    click (target, position);

    if (safeTarget != nullptr)
        click (target, position);
}

void WindowDriver::drag (
    juce::Component& target, juce::Point<int> from, juce::Point<int> to, int steps, juce::ModifierKeys keys)
{
    const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
    moveTo (target, from);
    press (target, from, held);

    // Zero or negative steps act as one. With 5 steps from (0,0) to (10,0) the moves land on
    // (2,0), (4,0), (6,0), (8,0) and (10,0); the last lands on the end point because t reaches 1.
    for (int i = 1; i <= juce::jmax (1, steps); ++i)
    {
        const auto t = (float) i / (float) juce::jmax (1, steps);
        send (target, from + ((to - from).toFloat() * t).roundToInt(), held);
    }

    // The release goes to the end point, where the last step already is.
    release (target, to, keys);
}

void WindowDriver::wheel (juce::Component& target, juce::Point<int> position, float deltaY, juce::ModifierKeys keys)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr) << "the target is not on screen";

    // The pointer is moved there first, so the wheel event follows a move to the same spot.
    moveTo (target, position);
    juce::ModifierKeys::currentModifiers = keys;
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                            peer->getComponent().getLocalPoint (&target, position.toFloat()),
                            nextEventTime(),
                            details);
    // Reset, so a later event does not inherit these keys.
    juce::ModifierKeys::currentModifiers = {};
}

bool WindowDriver::pressKey (juce::Component& anyComponentOnWindow, const juce::KeyPress& key)
{
    auto* peer = anyComponentOnWindow.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "the window is not on screen";
        return false;
    }

    // Handlers that ask for the held keys (Ctrl+Return, Shift+arrows) read the global modifier state.
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    const auto used = peer->handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = {};
    return used;
}

void WindowDriver::type (juce::Component& anyComponentOnWindow, const juce::String& text)
{
    for (auto* p = text.toUTF32().getAddress(); *p != 0; ++p)
    {
        const auto c = (juce::juce_wchar) *p;
        // Each code point serves as both key code and text character, with no modifiers; whether
        // anything used the key press is not reported.
        pressKey (anyComponentOnWindow, juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }
}
} // namespace lumo::test
