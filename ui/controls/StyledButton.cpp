/*
 * A toggle button whose colours cross-fade. paintButton works out the target colours from the
 * shown state, hover and press, and when they differ from the current target it restarts the fade
 * from the blend on screen. The timer runs only while a fade is under way, advancing and
 * repainting until the fade ends. The mouse overrides repaint so that paintButton sees the new
 * hover or press state and starts the matching fade.
 */
#include "ui/controls/StyledButton.h"

#include "ui/Palette.h"
#include "ui/Typefaces.h"
#include "ui/UiClock.h"

namespace
{
constexpr double fadeMs = 150.0;
constexpr int timerIntervalMs = 16;
constexpr float cornerSize = 12.0f;
constexpr float hoverBrighten = 0.35f; // deep teal hovered: FF546C78
} // namespace

StyledButton::StyledButton (const juce::String& name)
    : juce::Button (name), currentBackground (Palette::toggleOffFill), fromBackground (Palette::toggleOffFill),
      toBackground (Palette::toggleOffFill), currentText (Palette::deepTeal), fromText (Palette::deepTeal),
      toText (Palette::deepTeal)
{
}

StyledButton::~StyledButton() { stopTimer(); }

StyledButton::Colours StyledButton::targetColours (bool isHighlighted, bool isDown) const
{
    // != between two bools acts as exclusive or: a button that is toggled on, with the property
    // set, shows as off.
    const auto shownOn = getToggleState() != (bool) getProperties().getWithDefault ("invertToggleVisual", false);

    juce::Colour background;

    // Pressing takes precedence over the toggle state and hover.
    if (isDown)
        background = Palette::accentTeal;
    else if (! shownOn)
        background = isHighlighted ? Palette::accentBlue : Palette::toggleOffFill;
    else
        background = isHighlighted ? Palette::deepTeal.brighter (hoverBrighten) : Palette::deepTeal;

    return { background, shownOn ? juce::Colours::white : Palette::deepTeal };
}

void StyledButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto target = targetColours (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Before the first paint there is no shown colour to fade from.
    if (! initialised)
    {
        // The first look appears at once, without a fade from the constructor's colours.
        currentBackground = fromBackground = toBackground = target.background;
        currentText = fromText = toText = target.text;
        initialised = true;
    }
    else if (target.background != toBackground || target.text != toText)
    {
        advanceTransition(); // settle where the running fade has got to, and start from there
        fromBackground = currentBackground;
        fromText = currentText;
        toBackground = target.background;
        toText = target.text;
        transitionStartMs = UiClock::nowMs();
        startTimer (timerIntervalMs);
    }

    // Every paint advances the fade, so a repaint from any source draws the blend for the current
    // time.
    advanceTransition();

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (currentBackground);
    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (currentText);
    g.setFont (getMontserratMediumFont (18.0f));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

void StyledButton::advanceTransition()
{
    // Until the first paint has set the colours, there is nothing to advance.
    if (! initialised)
        return;

    // Unsigned difference: right across a wrap of the counter too.
    const auto elapsedMs = (double) (UiClock::nowMs() - transitionStartMs);
    const auto t = juce::jlimit (0.0, 1.0, elapsedMs / fadeMs);
    // Smoothstep: 30 ms gives t = 0.2 and s = 0.104, and 75 ms gives 0.5. The fade eases in and
    // out, and it is complete at 150 ms.
    const auto s = (float) (t * t * (3.0 - 2.0 * t));

    currentBackground = fromBackground.interpolatedWith (toBackground, s);
    currentText = fromText.interpolatedWith (toText, s);

    if (t >= 1.0)
    {
        currentBackground = toBackground;
        currentText = toText;
        // The timer stops once the end colours are in place; the next change of target starts it
        // again from paintButton.
        stopTimer();
    }
}

void StyledButton::timerCallback()
{
    advanceTransition();
    // The tick that finishes the fade still repaints, so the final colours are drawn.
    repaint();
}

void StyledButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    // The repaint makes paintButton run with the new hover state, which is what starts the fade.
    repaint();
}

void StyledButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    repaint();
}

void StyledButton::mouseDown (const juce::MouseEvent& e)
{
    juce::Button::mouseDown (e);
    repaint();
}

void StyledButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Button::mouseUp (e);
    repaint();
}
