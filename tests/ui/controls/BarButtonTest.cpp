/*
 * Tests BarButton's painting and text fitting without a window. It checks the fill chosen from
 * role, modeIndex, toggle state and lit override, the fills of plain, dark, disabled and
 * state-menu buttons, per-corner rounding, and the static helpers that cut text with an ellipsis
 * and frame preset names with spaces. Colours are read from off-screen snapshots at points no text
 * covers, since the buttons are built with empty text. The fixture holds a GUI initialiser and a
 * 17 px Montserrat Medium font for every test.
 */
#include "ui/controls/BarButton.h"

#include "ui/Palette.h"
#include "ui/Typefaces.h"

#include <gtest/gtest.h>

namespace
{
// One case of the role-colour test; nullptr and -1 mean the property is never set, which differs
// from setting an empty role.
struct ColourCase
{
    const char* role; // nullptr: no "role" property
    int modeIndex;    // -1: no "modeIndex" property
    bool toggleOn;
    bool litOverride;
    juce::Colour fill;
};

struct BarButtons : ::testing::Test
{
    /** The colour in the middle of the button, which has no text to cover it. */
    juce::Colour fillOf (BarButton& button)
    {
        // Each call resizes the button to 60 by 30, so (30, 15) below is its centre.
        button.setBounds (0, 0, 60, 30);
        // The snapshot is rendered off-screen, so no window or desktop peer is needed.
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        return image.getPixelAt (30, 15);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::Font font = getMontserratMediumFont (17.0f);
};
} // namespace

TEST_F (BarButtons, RoleModeTakesItsColoursFromRoleModeIndexAndState)
{
    const auto offFill = Palette::controlOffFill;
    // Per the cases: with a mode index, 0 and out-of-range indices give the off fill while 1 and 2
    // have fills of their own; "manual", "website" and "shortcut" in any letter case use the pink
    // set; any other role, or none, uses the teal set.
    const ColourCase cases[] = {
        { "clip", 0, false, false, offFill },
        { "clip", 1, false, false, juce::Colour (0xff4cb3ab) },
        { "clip", 2, false, false, juce::Colours::white },
        { "CLEAN", 2, false, false, juce::Colours::white },
        { "clip", -1, true, false, offFill }, // no index: the off colours, whatever the toggle state
        { "clip", 7, false, false, offFill },
        { "manual", -1, false, false, offFill },
        { "manual", -1, true, false, juce::Colour (0xffd368ac) },
        { "Manual", -1, false, true, juce::Colour (0xffd368ac) }, // the pink set also lights with the override
        { "WEBSITE", -1, true, false, juce::Colour (0xffd368ac) },
        { "shortcut", -1, false, true, juce::Colour (0xffd368ac) },
        { nullptr, -1, true, false, juce::Colour (0xff4cb3ab) },
        { nullptr, -1, false, true, offFill }, // the teal set lights with the toggle state only
        { "", -1, false, false, offFill },
        { "anything", -1, true, false, juce::Colour (0xff4cb3ab) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "role " << (c.role == nullptr ? "(none)" : c.role) << ", mode index "
                                         << c.modeIndex << ", on " << c.toggleOn << ", lit " << c.litOverride);
        // A fresh button per case keeps properties set by earlier rows from carrying over.
        BarButton button ("", font);
        // Without roleColours a button paints the default scheme, as the plain button in the next
        // test shows.
        button.roleColours = true;

        if (c.role != nullptr)
            button.getProperties().set ("role", c.role);

        if (c.modeIndex >= 0)
            button.getProperties().set ("modeIndex", c.modeIndex);

        button.setToggleState (c.toggleOn, juce::dontSendNotification);
        button.setLitOverride (c.litOverride);
        EXPECT_EQ (fillOf (button), c.fill);
    }
}

TEST_F (BarButtons, DefaultSchemeAndDisabledFills)
{
    BarButton plain ("", font);
    EXPECT_EQ (fillOf (plain), Palette::midGrey);

    BarButton dark ("", font);
    dark.darkFill = true;
    EXPECT_EQ (fillOf (dark), Palette::barButtonFill); // no highlight yet

    BarButton disabled ("", font);
    disabled.setEnabled (false);
    const auto veil = fillOf (disabled);
    // The disabled veil has an alpha of about 140 out of 255; the tolerance of 1 absorbs rounding.
    EXPECT_NEAR (veil.getAlpha(), 140, 1);
    EXPECT_NEAR (veil.getRed(), Palette::darkSurface.getRed(), 1); // premultiplied in the image
    EXPECT_NEAR (veil.getBlue(), Palette::darkSurface.getBlue(), 1);

    BarButton menuRow ("", font);
    menuRow.getProperties().set ("zolStateMenuButton", true);
    menuRow.roleColours = true;
    menuRow.setToggleState (true, juce::dontSendNotification);
    // A component is disabled when its parent is, so menuRow counts as disabled even though its
    // own flag is still set.
    juce::Component parent; // disabled through its parent
    parent.addAndMakeVisible (menuRow);
    parent.setEnabled (false);
    // Even toggled on with role colours, the disabled menu row paints the plain bar fill.
    EXPECT_EQ (fillOf (menuRow), Palette::barButtonFill);
}

TEST_F (BarButtons, CornerRadiiRoundOnlyTheCornersThatHaveThem)
{
    struct RadiiCase
    {
        float topLeft, topRight, bottomRight, bottomLeft;
        bool rounded[4]; // top-left, top-right, bottom-right, bottom-left
    };
    const RadiiCase cases[] = {
        { 12, 12, 0, 0, { true, true, false, false } },
        { 12, 0, 0, 12, { true, false, false, true } },
        { 0, 12, 12, 0, { false, true, true, false } },
        { 4, 12, 12, 4, { true, true, true, true } }, // every rounded corner takes the largest radius
        { 0, 0, 0, 0, { false, false, false, false } },
    };
    // Pixels one step in from each corner of the 40 by 40 button; a transparent pixel there means
    // that corner is rounded.
    const juce::Point<int> cornerPixels[] = { { 1, 1 }, { 38, 1 }, { 38, 38 }, { 1, 38 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.topLeft << ", " << c.topRight << ", " << c.bottomRight << ", "
                                         << c.bottomLeft);
        BarButton button ("", font);
        button.setCornerRadii (c.topLeft, c.topRight, c.bottomRight, c.bottomLeft);
        button.setBounds (0, 0, 40, 40);
        const auto image = button.createComponentSnapshot (button.getLocalBounds());

        for (int corner = 0; corner < 4; ++corner)
            EXPECT_EQ (image.getPixelAt (cornerPixels[corner].x, cornerPixels[corner].y).getAlpha() == 0,
                       c.rounded[corner])
                << "corner " << corner;

        // 4 px rounding would leave (2, 2) covered: a rounded corner really uses the largest radius.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha() == 0, c.topLeft > 0);
    }
}

TEST_F (BarButtons, EllipsisKeepsTheLongestPrefixThatFits)
{
    const juce::String name ("Perfect Voice Leveler");
    // measureText gives whole-pixel widths, which the loop below compares and steps in units of 3
    // px.
    const auto full = BarButton::measureText (font, name);
    const auto ellipsisWidth = BarButton::measureText (font, "...");

    // A width exactly equal to the full text leaves it uncut.
    EXPECT_EQ (BarButton::truncateWithEllipsis (font, name, full), name);
    EXPECT_EQ (BarButton::truncateWithEllipsis (font, "", 100), "");
    // With zero width nothing is shown, while any positive width too narrow for the dots still
    // gives "...".
    EXPECT_EQ (BarButton::truncateWithEllipsis (font, name, 0), "");
    EXPECT_EQ (BarButton::truncateWithEllipsis (font, name, ellipsisWidth), "...");
    EXPECT_EQ (BarButton::truncateWithEllipsis (font, name, 1), "...");

    // Steps from one pixel past the dots' width up to just below the full width, checking every
    // third width.
    for (int maxWidth = ellipsisWidth + 1; maxWidth < full; maxWidth += 3)
    {
        SCOPED_TRACE (testing::Message() << "max width " << maxWidth);
        const auto shown = BarButton::truncateWithEllipsis (font, name, maxWidth);
        ASSERT_TRUE (shown.endsWith ("..."));
        const auto prefix = shown.dropLastCharacters (3);

        EXPECT_LE (BarButton::measureText (font, shown), maxWidth);
        EXPECT_TRUE (name.startsWith (prefix));
        EXPECT_FALSE (prefix.endsWithChar (' ')) << "no space before the ellipsis";

        // One more character would not fit.
        const auto longer = name.substring (0, prefix.length() + 1).trimEnd();
        if (longer != prefix)
        {
            EXPECT_GT (BarButton::measureText (font, longer + "..."), maxWidth);
        }
    }
}

TEST_F (BarButtons, PresetDisplayFramesTheNameWithSpacesAndCutsItToFit)
{
    const juce::String name ("Acoustic Guitar Juice");
    const auto space = BarButton::measureText (font, " ");
    const auto framedWidth = BarButton::measureText (font, " " + name + " ");

    // When the framed name fits, it is returned with one space on each side.
    EXPECT_EQ (BarButton::presetDisplayText (font, name, framedWidth), " " + name + " ");

    const auto narrow = framedWidth / 2;
    // The name is cut to the width left after the two framing spaces, then framed.
    EXPECT_EQ (BarButton::presetDisplayText (font, name, narrow),
               " " + BarButton::truncateWithEllipsis (font, name, narrow - 2 * space) + " ");
    EXPECT_TRUE (BarButton::presetDisplayText (font, name, narrow).endsWith ("... "));

    // One pixel short of two spaces plus the dots still yields the framed dots alone.
    const auto tooNarrowForDots = 2 * space + BarButton::measureText (font, "...") - 1;
    EXPECT_EQ (BarButton::presetDisplayText (font, name, tooNarrowForDots), " ... ");
}
