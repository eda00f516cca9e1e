/*
 * Checks the A/B state menu without a window: how its four row buttons are laid out for a given
 * menu height, what captions they read, the property that marks them, when paste is enabled, and a
 * rendered snapshot. Menus are built with null callbacks, since nothing here is clicked.
 */
#include "ui/dialogs/ZolStateMenu.h"

#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

namespace
{
using juce::Rectangle;
using ZolDialog::ZolStateMenu;

struct StateMenu : ::testing::Test
{
    std::unique_ptr<ZolStateMenu> makeMenu (bool pasteEnabled)
    {
        return std::make_unique<ZolStateMenu> (
            "Copy B to A", pasteEnabled, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    // The JUCE GUI stays initialised for the fixture's lifetime, which creating and painting
    // components needs.
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F (StateMenu, FourRowsStackFromTheTopAndALowMenuShortensTheLastOnes)
{
    struct HeightCase
    {
        int height;
        int rowHeights[4];
    };

    // Rows stay 32 high from the top: at height 80 the third row keeps the last 16 pixels and the
    // fourth gets none, and at 20 only the first row has height.
    const HeightCase cases[] = {
        { 128, { 32, 32, 32, 32 } },
        { 80, { 32, 32, 16, 0 } },
        { 20, { 20, 0, 0, 0 } },
        { 200, { 32, 32, 32, 32 } }, // a taller menu leaves the rest empty
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        auto menu = makeMenu (true);
        menu->setSize (160, c.height);
        int y = 0;
        int row = 0;

        // Each button's expected top is the sum of the row heights above it.
        for (auto* button : { &menu->copyToOtherButton, &menu->copyButton, &menu->pasteButton, &menu->resetButton })
        {
            EXPECT_EQ (button->getBounds(), Rectangle<int> (0, y, 160, c.rowHeights[row]));
            y += c.rowHeights[row++];
        }
    }
}

TEST_F (StateMenu, RowsReadTheirCaptionsAndMarkThemselvesAsMenuRows)
{
    auto menu = makeMenu (true);
    const std::pair<BarButton*, const char*> rows[] = {
        { &menu->copyToOtherButton, "Copy B to A" },
        { &menu->copyButton, "Copy state" },
        { &menu->pasteButton, "Paste state" },
        { &menu->resetButton, "Reset to default" },
    };

    for (const auto& [button, caption] : rows)
    {
        SCOPED_TRACE (caption);
        EXPECT_EQ (button->getButtonText(), caption);
        EXPECT_TRUE (button->isVisible());
        EXPECT_TRUE (button->isEnabled());
        // The property is stored as a var; casting it to bool reads the flag.
        EXPECT_TRUE ((bool) button->getProperties()["zolStateMenuButton"]);
    }
}

TEST_F (StateMenu, PasteIsDisabledUnlessPastingIsPossible)
{
    EXPECT_FALSE (makeMenu (false)->pasteButton.isEnabled());
    EXPECT_TRUE (makeMenu (true)->pasteButton.isEnabled());

    // Disabled or not, the other rows stay usable.
    auto menu = makeMenu (false);
    EXPECT_TRUE (menu->copyToOtherButton.isEnabled() && menu->copyButton.isEnabled() && menu->resetButton.isEnabled());
}

TEST_F (StateMenu, SnapshotWithPasteDisabled)
{
    juce::Component backdrop;
    backdrop.setSize (200, 168);
    auto menu = makeMenu (false);
    backdrop.addAndMakeVisible (*menu);
    // The 20-pixel margin around the menu shows how its edges draw against the dark background.
    menu->setBounds (20, 20, 160, 128);

    // The image starts transparent and is filled with the window's dark colour before the menu is
    // drawn over it.
    juce::Image image (juce::Image::ARGB, 200, 168, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff20262b));
        backdrop.paintEntireComponent (g, false);
    }

    // saveSnapshot reports whether the image was written.
    EXPECT_TRUE (lumo::test::saveSnapshot (image, "state-menu"));
}
