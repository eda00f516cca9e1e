#pragma once

#include "ui/controls/BarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The shared look of the dialog contents' labels and buttons. Message thread. */
namespace ZolDialog
{
/** Width of the text laid out as one line of glyphs in the font, rounded up. */
int measureTextWidth (const juce::String& text, const juce::Font& font);

/** Brand and title labels: light text, left and vertically centred. */
void styleHeaderLabel (juce::Label& label, const juce::String& text, const juce::Font& font);

/** The brand label is exactly as wide as its text: no side border, so the text is not squeezed to fit. */
void styleBrandLabel (juce::Label& label, const juce::String& text);

/** The message: white, centred. */
void styleMessageLabel (juce::Label& label, const juce::String& text);

/** A dialog button: no outline, light text, role colours with the pink highlight. */
void styleDialogButton (BarButton& button);

/** The brand label's font, which the header layout measures. */
juce::Font brandFont();
} // namespace ZolDialog
