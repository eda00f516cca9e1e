// The bar button under real mouse events: a right click calls its handler and never presses the button, and the
// highlight follows the pointer unless it is locked.
#include "ui/controls/BarButton.h"

#include "tests/support/WindowDriver.h"
#include "ui/Typefaces.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;

// A plain component placed on the desktop as a temporary window holds one toggling 120 by 34
// button; clicks counts its onClick calls.
struct BarButtonOnScreen : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (300, 120);
        window.addAndMakeVisible (button);
        button.setBounds (20, 20, 120, 34);
        button.setClickingTogglesState (true);
        button.onClick = [this] { ++clicks; };
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        // An ASSERT in SetUp stops the test when the window never appears.
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    // Takes the window off the desktop before the fixture's members are destroyed.
    void TearDown() override { window.removeFromDesktop(); }

    juce::Component window;
    BarButton button { "SAFE", getMontserratMediumFont (15.0f) };
    WindowDriver driver;
    int clicks = 0;
};

TEST_F (BarButtonOnScreen, RightClickRunsTheHandlerWithoutPressingTheButton)
{
    int rightClicks = 0;
    // The handler checks that it received the right-button event and counts each call.
    button.onRightClick = [&rightClicks] (const juce::MouseEvent& e) {
        EXPECT_TRUE (e.mods.isRightButtonDown());
        ++rightClicks;
    };

    const auto centre = WindowDriver::centreOf (button);
    // The pointer is moved onto the button first, so hover is in effect before the press.
    driver.moveTo (button, centre);
    driver.press (button, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rightClicks, 1);
    // Right after the right press, the button is not held down.
    EXPECT_FALSE (button.isDown());

    driver.release (button, centre); // swallowed
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.getToggleState());
    // The pointer is still over the button, so the highlight rises to full.
    EXPECT_TRUE (pumpUntil ([this] { return button.getHighlight() >= 1.0f; }));

    driver.click (button); // a left click after it behaves normally
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
    // The left click leaves the right-click count at 1, so it does not reach the right-click
    // handler.
    EXPECT_EQ (rightClicks, 1);
}

TEST_F (BarButtonOnScreen, RightClickWithoutHandlerDoesNothing)
{
    // With onRightClick unset, a right click neither fires onClick nor toggles the button.
    driver.rightClick (button);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (BarButtonOnScreen, HighlightFollowsThePointerUnlessLocked)
{
    driver.moveTo (button);
    ASSERT_TRUE (pumpUntil ([this] { return button.getHighlight() >= 1.0f; }));

    driver.moveTo (window, { 250, 100 });
    ASSERT_TRUE (pumpUntil ([this] { return button.getHighlight() <= 0.0f; }));

    driver.moveTo (button);
    // Locked right after the pointer returns; the highlight still reaches 1 and holds there once
    // the pointer leaves.
    button.setHoverLock (true);
    driver.moveTo (window, { 250, 100 });
    lumo::test::pumpMessages (300); // twice the 150 ms the highlight would take to fade
    EXPECT_FLOAT_EQ (button.getHighlight(), 1.0f) << "locked: stays lit after the pointer left";

    button.setHoverLock (false);
    EXPECT_TRUE (pumpUntil ([this] { return button.getHighlight() <= 0.0f; }));
}

TEST_F (BarButtonOnScreen, HoverBlendsTheRoleFillTowardItsHoverColour)
{
    struct HoverCase
    {
        bool pinkHighlight;
        juce::Colour hovered;
    };
    const HoverCase cases[] = {
        { false, juce::Colour (0xff74c5bb) }, // teal set, lit
        { true, juce::Colour (0xffd368ac) },  // pink highlight
    };

    button.roleColours = true;
    // Empty text keeps glyphs off the sample point (60, 17), the centre of the 120 by 34 button.
    button.setButtonText ({});
    // Toggled on so the role fill is the lit one before hover blends it.
    button.setToggleState (true, juce::dontSendNotification);

    for (const auto& c : cases)
    {
        button.pinkHighlight = c.pinkHighlight;
        driver.moveTo (button);
        ASSERT_TRUE (pumpUntil ([this] { return button.getHighlight() >= 1.0f; }));
        const auto snapshot = button.createComponentSnapshot (button.getLocalBounds());
        EXPECT_EQ (snapshot.getPixelAt (60, 17), c.hovered);
        driver.moveTo (window, { 250, 100 });
        // Each case waits until the highlight is back at 0, so the next one starts from an
        // unhovered button.
        ASSERT_TRUE (pumpUntil ([this] { return button.getHighlight() <= 0.0f; }));
    }
}
} // namespace
