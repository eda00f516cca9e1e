/*
 * Gives every dialog the same fonts and colours. The fonts are 16-point Montserrat, bold for the
 * brand and medium for messages and buttons. Header text is off-white and left-aligned, and the
 * message is white and centred. measureTextWidth and brandFont let a layout size the brand label
 * to its text.
 */
#include "ui/dialogs/DialogStyling.h"

#include "ui/Typefaces.h"

#include <cmath>

namespace ZolDialog
{
namespace
{
constexpr float dialogFontHeight = 16.0f;
// An opaque off-white shared by the brand and title labels.
const juce::Colour headerTextColour { 0xfff2f0e9 };
} // namespace

int measureTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // Whitespace is included in the box and the width is rounded up, so 83.2 pixels becomes 84 and
    // the label never clips its last glyph.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

// Kept separate from styleBrandLabel so layouts measure with exactly the font the label draws
// with.
juce::Font brandFont() { return getMontserratBoldFont (dialogFontHeight); }

void styleHeaderLabel (juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, headerTextColour);
    label.setJustificationType (juce::Justification::centredLeft);
}

void styleBrandLabel (juce::Label& label, const juce::String& text)
{
    styleHeaderLabel (label, text, brandFont());
    label.setBorderSize ({ 1, 0, 1, 0 });
}

void styleMessageLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getMontserratMediumFont (dialogFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
}

void styleDialogButton (BarButton& button)
{
    button.setFont (getMontserratMediumFont (dialogFontHeight));
    button.hideOutline();
    button.lightText = true;
    button.roleColours = true;
    button.pinkHighlight = true;
}
} // namespace ZolDialog
