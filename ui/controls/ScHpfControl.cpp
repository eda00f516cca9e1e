/*
 * Shows and edits a side-chain high-pass frequency through four callbacks that setCallbacks binds,
 * and it also starts a 16 ms timer. Every timer tick, paint and hover or press change goes through
 * refreshState, which reads the frequency, works out the fill and text it should show, and starts
 * a cross-fade when either one has changed. advanceAnimations then moves both fades along by the
 * smoothstep of the UiClock time elapsed. Drags, wheel turns and double-clicks become calls to
 * setFrequencyFromUser, framed by the gesture-start and gesture-end callbacks. For drags that
 * frame is mouseDown and mouseUp.
 */
#include "ui/controls/ScHpfControl.h"

#include "ui/Palette.h"
#include "ui/Typefaces.h"
#include "ui/UiClock.h"

namespace
{
constexpr float offBelowHz = 10.0f;
constexpr float highestHz = 250.0f;
constexpr float dragHzPerPixel = 0.4f;
constexpr float fineDragHzPerPixel = 0.2f; // with Shift
constexpr float fadeMs = 150.0f;
constexpr int timerIntervalMs = 16;
constexpr float cornerSize = 12.0f;
const juce::Colour hoverOnFill { 0xff74c5bb };

/** Smoothstep of the time since `startMs` over the fade length, 0..1. */
float fadeProgressSince (juce::uint32 startMs)
{
    // The unsigned subtraction stays right across a wrap of the clock. For example, 30 ms gives u
    // = 0.2 and a result of 0.04 × 2.6 = 0.104, while 75 ms gives 0.5.
    const auto u = juce::jlimit (0.0f, 1.0f, (float) (UiClock::nowMs() - startMs) / fadeMs);
    return u * u * (3.0f - 2.0f * u);
}

juce::uint8 alphaByte (float alpha)
{
    // Clamping before the cast keeps an overshoot from wrapping the byte. For example, 0.2 gives
    // 51.
    if (alpha <= 0.0f)
        return 0;

    if (alpha >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (alpha * 255.0f);
}

/** Copies before calling: a callback may delete the control, and with it the function being run. */
void callIfSet (const std::function<void()>& callback)
{
    if (const auto copy = callback)
        copy();
}
} // namespace

ScHpfControl::~ScHpfControl() { stopTimer(); }

void ScHpfControl::setCallbacks (std::function<float()> getFrequencyHz,
                                 std::function<void (float)> setFrequencyHz,
                                 std::function<void()> gestureStart,
                                 std::function<void()> gestureEnd)
{
    getFrequency = std::move (getFrequencyHz);
    setFrequency = std::move (setFrequencyHz);
    onGestureStart = std::move (gestureStart);
    onGestureEnd = std::move (gestureEnd);
    setWantsKeyboardFocus (false);

    // All three fills and both texts start equal, so the first paint shows the bound value at
    // once, with no fade from the placeholder look.
    currentFill = fromFill = targetFill = targetColour();
    shownText = previousText = textForFrequency (currentFrequency());
    colourFading = textFading = false;
    textFade = 1.0f;
    startTimer (timerIntervalMs);
}

// An unbound control reads 0 Hz, which shows as off.
float ScHpfControl::currentFrequency() const { return getFrequency ? getFrequency() : 0.0f; }

juce::Colour ScHpfControl::targetColour() const
{
    // Exactly 10 Hz counts as on, and 9.9 Hz counts as off.
    const auto on = currentFrequency() >= offBelowHz;

    if (hovering || dragging)
        return on ? hoverOnFill : Palette::midGrey;

    return on ? Palette::accentTeal : Palette::controlOffFill;
}

juce::String ScHpfControl::textForFrequency (float hz)
{
    if (hz < offBelowHz)
        return "SC HPF: OFF";

    return "SC HPF: " + juce::String (juce::roundToInt (hz)) + "hz";
}

void ScHpfControl::setFrequencyFromUser (float hz)
{
    // 9.6 gives 0 (off), not 10. 80.4 gives 80, and 300 gives 250.
    const auto value = hz < offBelowHz ? 0.0f : juce::jlimit (offBelowHz, highestHz, (float) juce::roundToInt (hz));

    if (const auto set = setFrequency)
        set (value);

    refreshState();
    repaint();
}

void ScHpfControl::refreshState()
{
    // Advancing first puts the blend reached so far into currentFill, so a change made mid-fade
    // starts from the colour on screen rather than jumping.
    advanceAnimations();

    const auto colour = targetColour();

    if (colour != targetFill)
    {
        fromFill = currentFill;
        targetFill = colour;
        colourFadeStartMs = UiClock::nowMs();
        colourFading = true;
        repaint();
    }

    const auto text = textForFrequency (currentFrequency());

    if (text != shownText)
    {
        // A change that arrives during a text fade replaces the outgoing text with the one that
        // was fading in, and the fade restarts from 0.
        previousText = shownText;
        shownText = text;
        textFade = 0.0f;
        textFadeStartMs = UiClock::nowMs();
        textFading = true;
        repaint();
    }
}

void ScHpfControl::advanceAnimations()
{
    if (colourFading)
    {
        const auto s = fadeProgressSince (colourFadeStartMs);
        currentFill = fromFill.interpolatedWith (targetFill, s);

        if (s >= 1.0f)
        {
            colourFading = false;
            currentFill = targetFill;
        }
    }
    else
    {
        currentFill = targetFill;
    }

    if (! textFading)
    {
        textFade = 1.0f;
        return;
    }

    textFade = fadeProgressSince (textFadeStartMs);

    if (textFade >= 1.0f)
    {
        textFade = 1.0f;
        // Clearing it stops paint from drawing the old text.
        previousText.clear();
        textFading = false;
    }
}

void ScHpfControl::paint (juce::Graphics& g)
{
    refreshState();
    advanceAnimations();

    g.setColour (currentFill);
    // The 1 px inset leaves the rounded edge unclipped, and jmax keeps the size from going
    // negative when the component is tiny.
    g.fillRoundedRectangle (
        1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2), cornerSize);

    g.setFont (getMontserratMediumFont (15.0f));
    const juce::Rectangle<int> textArea (3, 0, juce::jmax (0, getWidth() - 6), getHeight());

    // The old text fades out under the new one, so the two alphas add up to one while the fade
    // runs.
    if (textFading && previousText.isNotEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (alphaByte (1.0f - textFade)));
        g.drawFittedText (previousText, textArea, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colours::white.withAlpha (textFading ? alphaByte (textFade) : (juce::uint8) 255));
    g.drawFittedText (shownText, textArea, juce::Justification::centred, 1);
}

void ScHpfControl::mouseEnter (const juce::MouseEvent&)
{
    hovering = true;
    refreshState();
}

void ScHpfControl::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    refreshState();
}

void ScHpfControl::mouseDown (const juce::MouseEvent&)
{
    dragging = true;
    // Drags are measured from the mouse-down point against this frequency, not step by step, so
    // rounding does not build up over many events.
    dragStartValue = currentFrequency();
    callIfSet (onGestureStart);
    refreshState();
}

void ScHpfControl::mouseDrag (const juce::MouseEvent& e)
{
    // Shift is read on every event, and it scales the whole offset from mouse-down. Pressing it
    // mid-drag therefore pulls the value back toward the start.
    const auto rate = e.mods.isShiftDown() ? fineDragHzPerPixel : dragHzPerPixel;
    const auto dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const auto dy = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    const auto base = dragStartValue >= offBelowHz ? dragStartValue : offBelowHz; // a drag from off starts at 10 Hz
    // Starting at 80 Hz, a drag 25 px right and 5 px up gives dx − dy = 30, and 30 × 0.4 = 12, so
    // the frequency becomes 92 Hz.
    setFrequencyFromUser (base + (float) (dx - dy) * rate);
}

void ScHpfControl::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    callIfSet (onGestureEnd);
    refreshState();
    repaint();
}

void ScHpfControl::mouseDoubleClick (const juce::MouseEvent&)
{
    callIfSet (onGestureStart);
    // A double-click switches the filter off inside a gesture of its own.
    setFrequencyFromUser (0.0f);
    callIfSet (onGestureEnd);
}

void ScHpfControl::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    callIfSet (onGestureStart);
    // Each wheel event moves exactly 1 Hz, whatever its size. From off the base is 10 Hz, so up
    // gives 11 Hz and down gives 9 Hz, which is off. A deltaY of zero counts as a step down.
    setFrequencyFromUser (juce::jmax (currentFrequency(), offBelowHz) + (wheel.deltaY > 0.0f ? 1.0f : -1.0f));
    callIfSet (onGestureEnd);
}

void ScHpfControl::timerCallback()
{
    // A fade that ends during this tick still needs its last frame.
    const auto wasFading = colourFading || textFading;

    refreshState(); // repaints by itself when the value or the hover state changed
    advanceAnimations();

    // At rest the control looks as it did: repainting it (and the window under it) on every tick cost a few per cent
    // of a core for as long as the info panel was open.
    if (wasFading || colourFading || textFading)
        repaint();
}
