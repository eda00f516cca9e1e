#pragma once

#include <juce_graphics/juce_graphics.h>

/** A typeface read by FreeType straight from font data held in memory. JUCE's own way to the same typeface on Linux
    first scans every font installed on the system (a few hundred milliseconds on the first window of a process);
    this one reads only the data it is given and yields the same glyph outlines, advances, ascent and kerning.
    Made once per typeface; glyphs load on first use, as JUCE's own typefaces do. */
class EmbeddedTypeface final : public juce::CustomTypeface
{
public:
    /** Null when FreeType cannot read the data as a font. */
    static juce::Typeface::Ptr create (const void* data, size_t numBytes);

    ~EmbeddedTypeface() override;

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    struct FreeTypeFace;

    explicit EmbeddedTypeface (std::unique_ptr<FreeTypeFace> face);
    void addKerningPairsOf (juce::juce_wchar character, unsigned int glyphIndex);

    std::unique_ptr<FreeTypeFace> face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypeface)
};
