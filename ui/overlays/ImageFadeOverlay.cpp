/*
 * Draws one image over the whole component at a changing opacity. showNow and hideNow set the
 * opacity at once. fadeTo records a start value, a target and a start time, then runs a 16 ms
 * timer. On each tick, timerCallback works out the opacity from the elapsed time until the eased
 * curve reaches 1.
 */
#include "ui/overlays/ImageFadeOverlay.h"

#include "ui/UiClock.h"

namespace
{
constexpr int fadeMs = 150;
constexpr int timerIntervalMs = 16;
} // namespace

ImageFadeOverlay::ImageFadeOverlay()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

ImageFadeOverlay::~ImageFadeOverlay() { stopTimer(); }

void ImageFadeOverlay::setImage (const juce::Image& newImage)
{
    image.setImage (newImage);
    repaint();
}

void ImageFadeOverlay::showNow()
{
    stopTimer();
    opacity = 1.0f;
    repaint();
}

void ImageFadeOverlay::hideNow()
{
    stopTimer();
    opacity = 0.0f;
    repaint();
}

void ImageFadeOverlay::fadeTo (float target)
{
    // Starting from the current opacity lets a fade begun mid-fade carry on without a jump.
    fromOpacity = opacity;
    toOpacity = juce::jlimit (0.0f, 1.0f, target);
    fadeStartCounter = UiClock::nowMs();
    fadeDurationMs = fadeMs;
    startTimer (timerIntervalMs);
}

void ImageFadeOverlay::timerCallback()
{
    // Unsigned difference: right across a wrap of the counter too.
    const auto elapsedMs = UiClock::nowMs() - fadeStartCounter;
    const auto t = fadeDurationMs <= 0 ? 1.0f : juce::jlimit (0.0f, 1.0f, (float) elapsedMs / (float) fadeDurationMs);
    // Smoothstep easing, for example t = 0.25 gives s = 0.15625 and t = 0.5 gives s = 0.5.
    const auto s = t * t * (3.0f - 2.0f * t);
    opacity = fromOpacity + (toOpacity - fromOpacity) * s;

    if (s >= 1.0f)
        stopTimer();

    repaint();
}

void ImageFadeOverlay::paint (juce::Graphics& g)
{
    if (! image.getImage().isValid() || opacity <= 0.001f)
        return;

    g.setOpacity (opacity);
    image.draw (g, getLocalBounds());
}
