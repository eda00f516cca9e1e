/*
 * Paints the default dark panel with tighter corners, then draws each added caption right-aligned
 * in its own area over it.
 */
#include "ui/overlays/InfoPanel.h"

#include "ui/Typefaces.h"
#include "ui/panels/PanelPainter.h"

namespace
{
const juce::Colour captionColour { 0xffdde1e4 }; // the switch captions' light grey on the main panels
constexpr float captionFontHeight = 12.0f;
} // namespace

void InfoPanel::addCaption (const juce::String& text, juce::Rectangle<int> area)
{
    captions.push_back ({ text, area });
    // Only the caption's own area needs repainting.
    repaint (area);
}

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = 12.0f;
    drawPanel (g, getLocalBounds().toFloat(), style);

    g.setFont (getMontserratMediumFont (captionFontHeight));
    g.setColour (captionColour);
    for (const auto& caption : captions)
        g.drawText (caption.text, caption.area, juce::Justification::centredRight, false);
}
