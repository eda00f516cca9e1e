/*
 * Checks the embedded fonts in three ways. First, each resource has its expected byte size, and
 * each getter hands back one shared typeface with the right family, bold flag and measurable
 * glyphs. Second, font names are mapped to embedded faces by family rules that ignore letter case,
 * and the look-and-feel falls back to Montserrat Medium for any other name. Third, the font
 * getters return the embedded face at the height asked for. preloadEmbeddedFonts is called before
 * the getters are checked, and anyEmbeddedFontFailed reports the outcome of that load.
 */
#include "ui/Typefaces.h"

#include "resources/EmbeddedResources.h"
#include "ui/lookandfeel/ZolGlobalLNF.h"

#include <gtest/gtest.h>

namespace
{
// One row per embedded font: the resource identifier, its size in bytes, the getter for its
// typeface, and the family name and bold flag that typeface must report.
struct EmbeddedFontCase
{
    const char* identifier;
    int bytes;
    juce::Typeface::Ptr (*getter)();
    const char* family;
    bool isBold;
};

// One row per font-mapping check: the family name and style of the font asked for, and the getter
// of the face it should map to.
struct MappingCase
{
    const char* family;
    int style;
    juce::Typeface::Ptr (*expected)(); // null: no embedded typeface
};

// Stands in the expected column for names with no embedded face, so every row can call expected()
// the same way.
juce::Typeface::Ptr none() { return nullptr; }
} // namespace

TEST (Typefaces, EveryEmbeddedFontDecodesIntoItsTypeface)
{
    const EmbeddedFontCase cases[] = {
        { "MontserratMedium_ttf", 330872, getMontserratMediumTypeface, "Montserrat", false },
        { "MontserratLight_ttf", 330888, getMontserratLightTypeface, "Montserrat", false },
        { "MontserratBold_ttf", 335788, getMontserratBoldTypeface, "Montserrat", true },
        { "JostBlack_ttf", 61692, getJostBlackTypeface, "Jost", false },
    };

    // Loads every embedded font up front; anyEmbeddedFontFailed at the end of the test reports
    // whether any of those loads failed.
    preloadEmbeddedFonts();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.identifier);
        int size = 0;
        // getNamedResource writes the resource's size through its reference argument.
        EXPECT_NE (EmbeddedResources::getNamedResource (c.identifier, size), nullptr);
        EXPECT_EQ (size, c.bytes);

        const auto face = c.getter();
        ASSERT_NE (face, nullptr);
        // Calling the getter twice and comparing the pointers shows it returns the same object
        // each time.
        EXPECT_EQ (face, c.getter()) << "made once and kept";
        EXPECT_EQ (face->getName(), c.family);
        // Only the Montserrat Bold row expects the font to report bold; Jost Black does not.
        EXPECT_EQ (juce::Font (face).isBold(), c.isBold);
        // A width above 20 px at height 16 shows the face measures real glyphs rather than empty
        // ones.
        EXPECT_GT (juce::Font (face).withHeight (16.0f).getStringWidthFloat ("LUMO 1.3.4"), 20.0f);
    }

    EXPECT_FALSE (anyEmbeddedFontFailed());
}

TEST (Typefaces, FontsAreMappedToTheEmbeddedFaceTheirNameAsksFor)
{
    const MappingCase cases[] = {
        { "Montserrat", juce::Font::plain, getMontserratMediumTypeface },
        { "Montserrat", juce::Font::bold, getMontserratBoldTypeface },
        { "MONTSERRAT", juce::Font::plain, getMontserratMediumTypeface }, // letter case ignored
        { "Montserrat Light", juce::Font::plain, getMontserratLightTypeface },
        { "Montserrat Light", juce::Font::bold, getMontserratLightTypeface }, // "light" wins over bold
        { "Jost", juce::Font::plain, getJostBlackTypeface },
        { "jost", juce::Font::bold, getJostBlackTypeface },
        { "Jost Montserrat", juce::Font::plain, getMontserratMediumTypeface }, // the Montserrat rule comes first
        { "Arial", juce::Font::plain, none },
        { "", juce::Font::plain, none },
    };

    // Built to check getTypefaceForFont, which returns an embedded face for every row, including
    // those mapped to none.
    ZolGlobalLNF lookAndFeel;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << '"' << c.family << "\" style " << c.style);
        const juce::Font font (c.family, 14.0f, c.style);
        // Returns null for names with no embedded face, such as "Arial" and the empty string.
        EXPECT_EQ (embeddedTypefaceForFont (font), c.expected());

        // With every face loaded, a font of another family is drawn in Montserrat Medium.
        const auto drawnIn = c.expected() != nullptr ? c.expected() : getMontserratMediumTypeface();
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font), drawnIn);
    }
}

TEST (Typefaces, FontGettersCarryTheEmbeddedFaceAtTheAskedHeight)
{
    const auto medium = getMontserratMediumFont (17.0f);
    const auto bold = getMontserratBoldFont (16.0f);
    const auto jost = getJostFont (26.0f);

    // Comparing against the getters' pointers shows each font carries the shared typeface itself.
    EXPECT_EQ (medium.getTypefacePtr(), getMontserratMediumTypeface());
    EXPECT_EQ (bold.getTypefacePtr(), getMontserratBoldTypeface());
    EXPECT_EQ (jost.getTypefacePtr(), getJostBlackTypeface());
    EXPECT_FLOAT_EQ (medium.getHeight(), 17.0f);
    EXPECT_FLOAT_EQ (bold.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (jost.getHeight(), 26.0f);
    EXPECT_FALSE (medium.isBold());
    EXPECT_TRUE (bold.isBold());
    // The medium font reports the family "Montserrat", the same family name the bold face reports.
    EXPECT_EQ (medium.getTypefaceName(), "Montserrat");
    EXPECT_EQ (jost.getTypefaceName(), "Jost");

    // Bold really is the heavier face, not the medium one under another name.
    EXPECT_GT (bold.getStringWidthFloat ("Vocal Push"), medium.withHeight (16.0f).getStringWidthFloat ("Vocal Push"));
}
