/*
 * Paints a button's background only while it is hovered or pressed, as a translucent dark rounded
 * rectangle over the button's whole bounds; at rest nothing is drawn.
 */
#include "ui/lookandfeel/ZolvexHitboxLNF.h"

namespace ZolDialog
{
void ZolvexHitboxLNF::drawButtonBackground (juce::Graphics& g,
                                            juce::Button& button,
                                            const juce::Colour& backgroundColour,
                                            bool shouldDrawButtonAsHighlighted,
                                            bool shouldDrawButtonAsDown)
{
    juce::ignoreUnused (backgroundColour);

    // At rest the method returns before setting any colour, so the button stays fully transparent.
    if (! (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown))
        return;

    g.setColour (juce::Colour (0xcc1c1c1c));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 12.0f);
}
} // namespace ZolDialog
