#include "ui/TypographicMinus.h"

namespace
{
bool signsANumber (const juce::String& text, int index)
{
    const auto next = text[index + 1];
    const auto startsAWord = index == 0 || juce::CharacterFunctions::isWhitespace (text[index - 1]);
    return startsAWord && (juce::CharacterFunctions::isDigit (next) || next == '.');
}

juce::Path outlineOf (juce::Typeface& typeface, juce::juce_wchar character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    juce::Path outline;
    if (! glyphs.isEmpty())
        typeface.getOutlineForGlyph (glyphs.getFirst(), outline);
    return outline;
}
} // namespace

bool fontHasGlyph (const juce::Font& font, juce::juce_wchar character)
{
    auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return false;

    // A font hands out its box for missing characters under any code it lacks; U+FFFF is a noncharacter that no
    // font maps, so its outline is that box.
    const auto outline = outlineOf (*typeface, character);
    return ! outline.isEmpty() && outline != outlineOf (*typeface, 0xffff);
}

juce::String withTypographicMinus (const juce::String& text, const juce::Font& font)
{
    if (! text.containsChar ('-') || ! fontHasGlyph (font, typographicMinus))
        return text;

    juce::String painted;
    painted.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    for (int i = 0; i < text.length(); ++i)
        painted += juce::String::charToString (text[i] == '-' && signsANumber (text, i) ? typographicMinus : text[i]);
    return painted;
}
