/*
 * Builds the two panel looks: a neutral dark one, and one derived from an accent colour. Each
 * function sets every colour and both shadows.
 */
#include "ui/panels/PanelStyle.h"

PanelStyle defaultPanelStyle()
{
    PanelStyle style;
    // The shadow fields are colour, blur, spread and offsetY, in that order.
    style.shadowA = { juce::Colours::black.withAlpha ((juce::uint8) 0x7A), 52, 8.0f, 16.0f };
    style.shadowB = { juce::Colours::black.withAlpha ((juce::uint8) 0x3B), 32, 4.0f, 5.0f };
    style.fillTop = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    style.fillBottom = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    style.outlineColour = juce::Colours::white.withAlpha (0.2f);
    style.glossColour = juce::Colours::white.withAlpha (0.1f);
    style.shadeColour = juce::Colours::black.withAlpha ((juce::uint8) 0x3D);
    style.cornerRadius = 18.0f;
    style.outlineThickness = 1.0f;
    return style;
}

PanelStyle tintedPanelStyle (juce::Colour accent)
{
    PanelStyle style;
    style.shadowA = { juce::Colours::black.withAlpha ((juce::uint8) 0x4C), 36, 5.0f, 10.0f };
    // The second shadow carries a lightened accent at a low alpha instead of black.
    style.shadowB = { accent.brighter (0.24f).withAlpha ((juce::uint8) 0x24), 24, 2.0f, 2.0f };
    // The fill runs from a brighter accent at the top to a darker one at the bottom.
    style.fillTop = accent.brighter (0.16f).withAlpha ((juce::uint8) 0xE6);
    style.fillBottom = accent.darker (0.24f).withAlpha ((juce::uint8) 0xD6);
    style.outlineColour = juce::Colours::white.withAlpha ((juce::uint8) 0x2E);
    style.glossColour = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
    style.shadeColour = juce::Colours::black.withAlpha ((juce::uint8) 0x2E);
    style.cornerRadius = 18.0f;
    style.outlineThickness = 1.0f;
    return style;
}
