#pragma once

#include "ui/Palette.h"
#include "ui/meters/LedLadder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace lumo::test
{
/** The LED ladders drawn the plain way, every LED an anti-aliased circle: the grey LED at alpha 0xe6, then the lit
    colour over it at the LED's brightness. What the meters must keep looking like, however they draw it. */
struct ReferenceLeds
{
    using Colours = std::array<juce::Colour, LedLadder::numLeds>;

    static Colours levelColours()
    {
        Colours colours;
        colours.fill (Palette::warmWhite);
        colours[11] = colours[12] = colours[13] = Palette::accentBlue;
        colours[14] = Palette::vuPeakLed;
        return colours;
    }

    static Colours reductionColours()
    {
        Colours colours;
        colours.fill (Palette::deepTeal);
        return colours;
    }

    /** Where LED i of a column (0 left, 1 right) sits in a meter of the given size. */
    static juce::Rectangle<float> circle (int i, int column, int width, int height, bool bottomUp)
    {
        const auto available = juce::jmax (0.0f, (float) height - 2.0f);
        const auto k = juce::jmin (available / 276.0f, 1.0f);
        const auto gap = 1.5f * k;
        const auto led = 17.0f * k;
        const auto pitch = led + gap;
        const auto top = (available - (14.0f * gap + 15.0f * led)) / 2.0f + 1.0f;
        const auto xLeft = (juce::jmax (0.0f, (float) width - 2.0f) - (2.0f * led + gap)) / 2.0f + 1.0f;
        const auto x = column == 0 ? xLeft : xLeft + led + gap;
        const auto row = bottomUp ? (float) (LedLadder::numLeds - 1 - i) : (float) i;
        const auto side = juce::jmax (0.0f, led - 0.16f);
        return { x + 0.08f, row * pitch + top + 0.08f, side, side };
    }

    /** The alpha of the lit colour over LED of this brightness; 0 draws no lit colour. */
    static int litAlpha (float brightness)
    {
        const auto b = juce::jlimit (0.0f, 1.0f, brightness);
        return b <= 0.001f ? 0 : (b >= 1.0f ? 255 : juce::roundToInt (b * 255.0f));
    }

    /** The ladder of a meter of the given size; LED 0 at the bottom when bottomUp, else at the top. */
    static void paint (juce::Graphics& g,
                       int width,
                       int height,
                       const LedLadder::LedValues& left,
                       const LedLadder::LedValues& right,
                       bool bottomUp,
                       const Colours& lit)
    {
        for (int i = 0; i < LedLadder::numLeds; ++i)
        {
            for (int column = 0; column < 2; ++column)
            {
                const auto area = circle (i, column, width, height, bottomUp);
                g.setColour (juce::Colour (0xff4c4c4c).withAlpha ((juce::uint8) 0xe6));
                g.fillEllipse (area);

                if (const auto alpha = litAlpha ((column == 0 ? left : right)[(size_t) i]); alpha > 0)
                {
                    g.setColour (lit[(size_t) i].withAlpha ((juce::uint8) alpha));
                    g.fillEllipse (area);
                }
            }
        }
    }
};
} // namespace lumo::test
