#include "ui/EmbeddedTypeface.h"

#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
// Our labels and values, accented letters, and a character none of the fonts has (drawn as the font's blank box).
const auto sampleText = juce::String (
    juce::CharPointer_UTF8 ("LUMO v1.3.4 detail drive -12.5 dB AUTO \xc3\x84\xc3\xb1\xc3\x9f \xe6\xbc\xa2 {AVAWAY}"));

juce::Image render (const juce::Typeface::Ptr& face, float height)
{
    // The renderer caches glyphs by font name and size, not by typeface: start without any.
    juce::Typeface::clearTypefaceCache();

    const auto font = juce::Font (face).withHeight (height);
    juce::Image image (juce::Image::ARGB, 900, (int) height * 3 + 8, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawSingleLineText (sampleText, 3, (int) height + 2);
    g.setFont (font.withHorizontalScale (0.8f));
    g.drawText (sampleText, image.getBounds().withTrimmedTop ((int) height + 2), juce::Justification::centred);

    // The outlines themselves, filled as one path: what text turned or scaled by a transform shows.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, sampleText, 3.0f, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    g.fillPath (outlines,
                juce::AffineTransform::scale (1.0f, 0.5f).translated (0.0f, (float) image.getHeight() - 4.0f));
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

/** The typeface JUCE itself makes from the same bytes, to compare against. */
void expectSameAsJuceOwn (const void* data, size_t numBytes)
{
    const auto ours = EmbeddedTypeface::create (data, numBytes);
    const auto juces = juce::Typeface::createSystemTypefaceFor (data, numBytes);
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (juces, nullptr);

    EXPECT_EQ (ours->getName(), juces->getName());
    EXPECT_EQ (ours->getStyle(), juces->getStyle());
    EXPECT_FLOAT_EQ (ours->getAscent(), juces->getAscent());
    EXPECT_FLOAT_EQ (ours->getDescent(), juces->getDescent());
    EXPECT_FLOAT_EQ (ours->getStringWidth (sampleText), juces->getStringWidth (sampleText));

    juce::Array<int> ourGlyphs, juceGlyphs;
    juce::Array<float> ourOffsets, juceOffsets;
    ours->getGlyphPositions (sampleText, ourGlyphs, ourOffsets);
    juces->getGlyphPositions (sampleText, juceGlyphs, juceOffsets);
    EXPECT_EQ (ourGlyphs, juceGlyphs);
    EXPECT_EQ (ourOffsets, juceOffsets);

    for (const auto height : { 10.0f, 13.0f, 16.0f, 26.0f, 61.0f })
    {
        SCOPED_TRACE (testing::Message() << "height " << height);
        const auto expected = render (juces, height);
        EXPECT_EQ (differingPixels (render (ours, height), expected), 0);
    }
}

/** The font with every ascent and descent it gives zeroed: FreeType opens it, but it has no height to draw at. */
juce::MemoryBlock withoutVerticalMetrics (const void* font, size_t numBytes)
{
    juce::MemoryBlock data (font, numBytes);
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    const auto read16 = [bytes] (size_t at) { return (size_t) ((bytes[at] << 8) | bytes[at + 1]); };
    const auto read32 = [&] (size_t at) { return (read16 (at) << 16) | read16 (at + 2); };
    const auto zero16 = [bytes] (size_t at) { bytes[at] = bytes[at + 1] = 0; };

    for (size_t table = 0, count = read16 (4); table < count; ++table)
    {
        const auto record = 12 + 16 * table;
        const auto tag = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + record), 4);
        const auto offset = read32 (record + 8);

        if (tag == "hhea") // ascender, descender
            for (const size_t field : { 4, 6 })
                zero16 (offset + field);

        if (tag == "OS/2") // typographic and Windows ascent and descent
            for (const size_t field : { 68, 70, 74, 76 })
                zero16 (offset + field);
    }

    return data;
}
} // namespace

TEST (EmbeddedTypeface, DrawsAndMeasuresEveryEmbeddedFontAsJuceOwnTypefaceDoes)
{
    juce::ScopedJuceInitialiser_GUI juce;

    for (const auto* identifier :
         { "MontserratMedium_ttf", "MontserratLight_ttf", "MontserratBold_ttf", "JostBlack_ttf" })
    {
        SCOPED_TRACE (identifier);
        int size = 0;
        const auto* data = EmbeddedResources::getNamedResource (identifier, size);
        ASSERT_NE (data, nullptr);
        expectSameAsJuceOwn (data, (size_t) size);
    }
}

TEST (EmbeddedTypeface, AppliesKerningPairsAsJuceOwnTypefaceDoes)
{
    // Our fonts carry no kerning table; a system font that has one shows the pairs are read the same way.
    const juce::File kernedFont ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

    if (! kernedFont.existsAsFile())
        GTEST_SKIP() << "no font with a kerning table on this machine";

    juce::ScopedJuceInitialiser_GUI juce;
    juce::MemoryBlock data;
    ASSERT_TRUE (kernedFont.loadFileAsData (data));
    expectSameAsJuceOwn (data.getData(), data.getSize());

    const auto face = EmbeddedTypeface::create (data.getData(), data.getSize());
    EXPECT_LT (face->getStringWidth ("AV"), face->getStringWidth ("A") + face->getStringWidth ("V")) << "kerned";
}

TEST (EmbeddedTypeface, DataItCannotDrawWithGivesNoTypeface)
{
    // No typeface at all, so that the caller falls back to a system font (JUCE's own way with the same data would
    // dereference a face FreeType never opened, or divide by a height of zero).
    const char notAFont[] = "this is not a font file";
    EXPECT_EQ (EmbeddedTypeface::create (notAFont, sizeof (notAFont)), nullptr);
    EXPECT_EQ (EmbeddedTypeface::create (nullptr, 100), nullptr);
    EXPECT_EQ (EmbeddedTypeface::create (notAFont, 0), nullptr);

    int size = 0;
    const auto* jost = EmbeddedResources::getNamedResource ("JostBlack_ttf", size);
    ASSERT_NE (jost, nullptr);
    const auto flat = withoutVerticalMetrics (jost, (size_t) size);
    EXPECT_EQ (EmbeddedTypeface::create (flat.getData(), flat.getSize()), nullptr)
        << "a font without ascent or descent";
}
