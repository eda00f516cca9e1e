#pragma once

#include <juce_graphics/juce_graphics.h>

/** How the window paints a value's sign. The value texts carry ASCII's hyphen-minus, which the host and the saved
    state see and which must stay; in our bold readout faces that hyphen is a short dot, so "-15.3 dB" reads as
    "15.3 dB". What is painted takes the true minus sign (U+2212) instead, drawn as wide as the figures, whenever
    the font has it. Called where text is painted, on the thread that paints. */

/** The minus sign U+2212. */
inline constexpr juce::juce_wchar typographicMinus = 0x2212;

/** The text with each hyphen-minus that signs a number (at the start or after a space, before a digit or a point)
    turned into U+2212, when the font has that glyph; otherwise the text unchanged. */
juce::String withTypographicMinus (const juce::String& text, const juce::Font& font);

/** True when the font draws the character with a glyph of its own rather than its box for missing characters. */
bool fontHasGlyph (const juce::Font& font, juce::juce_wchar character);
