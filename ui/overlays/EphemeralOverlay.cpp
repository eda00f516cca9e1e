/*
 * Fades a translucent rounded shape in and out on a timer whose clock advances a fixed 1/60 s per
 * tick. show and hide set up a one-way fade from the current alpha. A flash is set up by the owner
 * through the public fields: it fades in to targetOpacity, then out, and counts down repeatCount
 * until it hides. The fade state lives in those shared fields and is read each tick by
 * timerCallback. paint draws a panel, a plain rectangle or a rounded path, depending on the corner
 * radii.
 */
#include "ui/overlays/EphemeralOverlay.h"

#include "ui/RoundedShape.h"
#include "ui/panels/PanelPainter.h"

#include <algorithm>

namespace
{
constexpr float tickSeconds = 1.0f / 60.0f;
constexpr int veilFadeMs = 150;

// Gives the fraction of a fade done, 0..1. A length of 0 ms or less counts as 1 ms, so the fade
// ends on the first tick instead of dividing by zero. Example: 0.05 s into a 150 ms fade gives
// 0.333.
float fadeProgress (float elapsedSeconds, int lengthMs)
{
    return juce::jlimit (0.0f, 1.0f, elapsedSeconds / ((float) juce::jmax (lengthMs, 1) / 1000.0f));
}
} // namespace

EphemeralOverlay::EphemeralOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

EphemeralOverlay::~EphemeralOverlay() { stopTimer(); }

void EphemeralOverlay::setFillColour (juce::Colour colour)
{
    fillColour = colour;
    repaint();
}

void EphemeralOverlay::setCornerRadius (float radius) { setCornerRadii (radius, radius, radius, radius); }

void EphemeralOverlay::setCornerRadii (float topLeft, float topRight, float bottomRight, float bottomLeft)
{
    cornerRadii = { topLeft, topRight, bottomRight, bottomLeft };
    repaint();
}

void EphemeralOverlay::show (float opacity)
{
    fadeMode = Mode::show;
    fadeInMs = veilFadeMs;
    fadeOutMs = 0;
    targetOpacity = juce::jlimit (0.0f, 1.0f, opacity);
    elapsedSeconds = 0.0f;
    fadingOut = false;
    // Starting from the current alpha lets show interrupt a fade-out partway without a jump.
    startOpacity = getAlpha();
    setVisible (true);
    toFront (false);
    startTimer (timerIntervalMs);
}

void EphemeralOverlay::hide()
{
    fadeOutMs = veilFadeMs;
    startOpacity = getAlpha();

    // When the overlay is already invisible or nearly transparent, it hides at once with no fade.
    if (! isVisible() || startOpacity <= 0.001f)
    {
        stopTimer();
        setAlpha (0.0f);
        setVisible (false);
        return;
    }

    fadeMode = Mode::hide;
    elapsedSeconds = 0.0f;
    fadingOut = true;
    startTimer (timerIntervalMs);
}

void EphemeralOverlay::timerCallback()
{
    elapsedSeconds += tickSeconds;

    if (! fadingOut)
    {
        const auto t = fadeProgress (elapsedSeconds, fadeInMs);
        setAlpha (startOpacity + (targetOpacity - startOpacity) * t);

        if (t >= 1.0f)
        {
            if (fadeMode == Mode::flash)
            {
                // The fade-out starts from the reached target, so the alpha carries on without a
                // jump.
                startOpacity = targetOpacity;
                fadingOut = true;
                elapsedSeconds = 0.0f;
            }
            else
            {
                stopTimer(); // holds at the target
            }
        }
    }
    else
    {
        const auto t = fadeProgress (elapsedSeconds, fadeOutMs);
        setAlpha ((1.0f - t) * startOpacity);

        if (t >= 1.0f)
        {
            // Example: repeatCount 3 runs three flashes (2, 1, then 0 stops); with 0 or less the
            // flash stops after its first fade-out.
            --repeatCount;

            if (fadeMode != Mode::flash || repeatCount <= 0)
            {
                stopTimer();
                setVisible (false);
            }
            else
            {
                elapsedSeconds = 0.0f;
                fadingOut = false;
                startOpacity = 0.0f;
                setAlpha (0.0f);
                setVisible (true);
            }
        }
    }

    repaint();
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto [smallest, largest] = std::minmax_element (cornerRadii.begin(), cornerRadii.end());

    // The panel style is used only when all four radii are equal and above 0; otherwise the fill
    // colour is used.
    if (usePanelStyle && *smallest == *largest && *largest > 0.0f)
    {
        auto style = defaultPanelStyle();
        style.cornerRadius = *largest;
        drawPanel (g, bounds, style);
        return;
    }

    g.setColour (fillColour);

    if (*largest <= 0.0f)
    {
        g.fillRect (bounds);
        return;
    }

    g.fillPath (roundedShape (bounds, cornerRadii));
}
