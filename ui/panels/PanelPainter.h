#pragma once

#include "ui/panels/PanelStyle.h"

/** Paints a dark panel in the rounded rectangle `bounds`: the style's two shadows, its fill, gloss, shade and
    outline, none of it leaving the rounded shape. Message thread, inside paint.

    The shadows take their colour from the Graphics' current fill, which is the opaque black every paint starts
    with: call it before setting a colour of your own. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const PanelStyle& style);

/** One shadow of a panel: the cached blurred image's alpha, filled with the current fill. An alpha of 0 draws
    nothing and touches no cache. */
void drawShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, const PanelShadow& shadow);
