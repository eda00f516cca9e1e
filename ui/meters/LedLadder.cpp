#include "ui/meters/LedLadder.h"

namespace
{
constexpr float riseFactor = 0.45f;
constexpr float fallFactor = 0.15f;
constexpr float snapDistance = 0.002f;
constexpr float visibleChange = 0.003f;
const juce::Colour unlitColour = juce::Colour (0xff4c4c4c).withAlpha ((juce::uint8) 0xe6);

// The ladder is drawn for a 276 px tall area: 15 LEDs of 17 px with 1.5 px gaps; smaller meters scale it down.
constexpr float designHeight = 276.0f;
constexpr float designLed = 17.0f;
constexpr float designGap = 1.5f;
constexpr float ledInset = 0.08f;

/** The alpha at which the lit colour covers an LED of this brightness; 0 shows the grey LED alone. */
juce::uint8 litAlpha (float brightness)
{
    const auto b = juce::jlimit (0.0f, 1.0f, brightness);

    if (b <= 0.001f)
        return 0;

    return b >= 1.0f ? (juce::uint8) 255 : (juce::uint8) juce::roundToInt (b * 255.0f);
}
} // namespace

LedLadder::LedLadder (const MeterReadingSource& externalSource,
                      const LedValues& ledThresholds,
                      Stacking ledStacking,
                      const std::array<juce::Colour, numLeds>& colours)
    : source (externalSource), thresholds (ledThresholds), stacking (ledStacking), litColours (colours),
      lastCounter (source.getMeterUpdateCount())
{
    startTimer (timerIntervalMs);
}

LedLadder::~LedLadder() { stopTimer(); }

bool LedLadder::updateLedBrightness (float level, const LedValues& t, LedValues& leds, bool inverted) noexcept
{
    auto changed = false;

    for (size_t i = 0; i < (size_t) numLeds; ++i)
    {
        auto target = 0.0f;

        if (! inverted)
        {
            if (level >= t[i])
                target = 1.0f;
            else if (i > 0 && t[i - 1] < level && level < t[i])
                target = ledBrightnessCurve ((level - t[i - 1]) / juce::jmax (t[i] - t[i - 1], 0.001f));
        }
        else
        {
            if (level <= t[i])
                target = 1.0f;
            else if (i > 0 && t[i] < level && level < t[i - 1])
                target = ledBrightnessCurve ((t[i - 1] - level) / juce::jmax (t[i - 1] - t[i], 0.001f));
        }

        const auto old = leds[i];
        auto next = old + (target - old) * (target > old ? riseFactor : fallFactor);

        if (std::abs (next - target) < snapDistance)
            next = target;

        leds[i] = juce::jlimit (0.0f, 1.0f, next);
        changed = changed || std::abs (leds[i] - old) > visibleChange;
    }

    return changed;
}

float LedLadder::ledBrightnessCurve (float x) noexcept
{
    const auto a = juce::jlimit (0.0f, 1.0f, x);
    const auto u = a * a * (3.0f - 2.0f * a);

    if (u < 0.08f)
        return 0.0f;

    const auto v = (u - 0.08f) / 0.92f * 0.82f + 0.1f;
    return v < 0.0f ? 0.0f : juce::jmin (v, 0.92f);
}

bool LedLadder::readingsAreStale() noexcept
{
    const auto counter = source.getMeterUpdateCount();

    if (counter != lastCounter)
    {
        lastCounter = counter;
        staleTicks = 0;
        return false;
    }

    staleTicks = juce::jmin (staleTicks + 1, staleTickLimit + 1); // no overflow however long playback stays stopped
    return staleTicks > staleTickLimit;
}

void LedLadder::updateColumns (float leftLevel, float rightLevel, bool inverted)
{
    // Both columns always move, so neither lags when only the other asked for a repaint.
    const auto leftChanged = updateLedBrightness (leftLevel, thresholds, ledLeft, inverted);
    const auto rightChanged = updateLedBrightness (rightLevel, thresholds, ledRight, inverted);

    if (leftChanged || rightChanged)
        repaintLedsThatLookDifferent();
}

float LedLadder::brightnessOf (int led) const noexcept
{
    return led < numLeds ? ledLeft[(size_t) led] : ledRight[(size_t) (led - numLeds)];
}

void LedLadder::repaintLedsThatLookDifferent()
{
    // Every repaint also repaints the window under it, so only the span of LEDs that look different is repainted.
    // One rectangle around them, not one per LED: the window pays for each rectangle of a frame (clearing, clipping,
    // a copy to the screen and its reply), which cost more than the few unchanged LEDs between them.
    juce::Rectangle<int> area;

    for (int led = 0; led < numLedsShown; ++led)
    {
        const int alpha = litAlpha (brightnessOf (led));

        if (alpha != shownAlpha[(size_t) led])
        {
            const auto& ledArea = repaintAreas[(size_t) led];
            area = area.isEmpty() ? ledArea : area.getUnion (ledArea);
            shownAlpha[(size_t) led] = alpha;
        }
    }

    if (! area.isEmpty())
        repaint (area);
}

void LedLadder::resized()
{
    const auto available = juce::jmax (0.0f, (float) getHeight() - 2.0f);
    const auto k = juce::jmin (available / designHeight, 1.0f);
    const auto gap = designGap * k;
    const auto led = designLed * k;
    const auto pitch = led + gap;
    const auto top = (available - (14.0f * gap + 15.0f * led)) / 2.0f + 1.0f;
    const auto xLeft = (juce::jmax (0.0f, (float) getWidth() - 2.0f) - (2.0f * led + gap)) / 2.0f + 1.0f;
    const auto xRight = xLeft + led + gap;
    const auto side = juce::jmax (0.0f, led - 0.16f);

    for (int i = 0; i < numLeds; ++i)
    {
        const auto row = stacking == Stacking::bottomUp ? (float) (numLeds - 1 - i) : (float) i;
        const auto y = row * pitch + top + ledInset;

        for (const auto& [column, x] : { std::pair (0, xLeft), std::pair (1, xRight) })
        {
            const auto index = (size_t) (column * numLeds + i);
            circles[index] = { x + ledInset, y, side, side };
            // The spare pixel covers a sprite placed on the nearest whole screen pixel at a fractional scale.
            repaintAreas[index] = circles[index].getSmallestIntegerContainer().expanded (1);
        }
    }

    spriteScale = 0.0f; // drawn again at the next paint
}

void LedLadder::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (scale != spriteScale)
    {
        juce::Image scratch (juce::Image::ARGB,
                             juce::jmax (1, (int) std::ceil ((float) getWidth() * scale)),
                             juce::jmax (1, (int) std::ceil ((float) getHeight() * scale)),
                             false);

        for (size_t led = 0; led < sprites.size(); ++led)
            sprites[led] = LedSprite (circles[led], unlitColour, litColours[led % (size_t) numLeds], scale, scratch);

        spriteScale = scale;
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    for (int i = 0; i < numLeds; ++i)
    {
        for (const auto led : { i, numLeds + i }) // left, then right
        {
            if (! g.clipRegionIntersects (repaintAreas[(size_t) led]))
                continue;

            const auto alpha = litAlpha (brightnessOf (led));
            sprites[(size_t) led].draw (g, alpha);

            // Drawn perhaps only in part: unless it shows what the last tick asked for, the next repaints it whole.
            if ((int) alpha != shownAlpha[(size_t) led])
                shownAlpha[(size_t) led] = unknownAlpha;
        }
    }
}
