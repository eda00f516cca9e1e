#pragma once

#include <juce_graphics/juce_graphics.h>

/** One soft shadow laid inside a panel: only the colour's alpha shows (0 switches it off); the shape is the panel
    grown by `spread` on every side and moved down by `offsetY`, blurred by `blur` pixels. */
struct PanelShadow
{
    juce::Colour colour;
    int blur = 0;
    float spread = 0.0f;
    float offsetY = 0.0f;
};

/** How a dark translucent panel looks: two shadows, a vertical fill gradient, a gloss band over the top, a shade
    band over the bottom and a hairline outline. A plain value, made for each paint. */
struct PanelStyle
{
    PanelShadow shadowA { juce::Colour(), 52, 8.0f, 16.0f };
    PanelShadow shadowB { juce::Colour(), 28, 2.0f, 3.0f };
    juce::Colour fillTop;
    juce::Colour fillBottom;
    juce::Colour outlineColour;
    juce::Colour glossColour;
    juce::Colour shadeColour;
    float cornerRadius = 18.0f;
    float outlineThickness = 1.0f;
};

/** The neutral dark glass of the info, about and developer panels and the dialogs. */
PanelStyle defaultPanelStyle();

/** A panel coloured from one accent colour (the preset list uses mid grey). */
PanelStyle tintedPanelStyle (juce::Colour accent);
