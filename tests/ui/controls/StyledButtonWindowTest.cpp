// The styled toggle under the real mouse: hover, press and release fade its colours, and a click toggles it.
#include "ui/controls/StyledButton.h"

#include "tests/support/WindowDriver.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;

struct StyledButtonOnScreen : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (200, 100);
        window.addAndMakeVisible (button);
        button.setBounds (20, 20, 64, 32);
        button.setClickingTogglesState (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override { window.removeFromDesktop(); }

    bool settlesOn (juce::Colour background)
    {
        return pumpUntil ([this, background] { return button.getCurrentColours().background == background; });
    }

    juce::Component window;
    StyledButton button { "PEAK" };
    WindowDriver driver;
};
} // namespace

TEST_F (StyledButtonOnScreen, HoverPressAndReleaseFadeThroughTheirColours)
{
    ASSERT_TRUE (settlesOn (Palette::toggleOffFill));

    driver.moveTo (button);
    EXPECT_TRUE (settlesOn (Palette::accentBlue));

    const auto centre = WindowDriver::centreOf (button);
    driver.press (button, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (settlesOn (Palette::accentTeal)) << "pressed shows teal whatever the state";

    driver.release (button, centre);
    EXPECT_TRUE (button.getToggleState());

    // Out and back in: on and hovered. (Leaving first, since the test's pointer is synthetic: JUCE asks the real
    // pointer whether it is still over the button after a release.)
    driver.moveTo (window, { 180, 90 });
    driver.moveTo (button);
    EXPECT_TRUE (settlesOn (juce::Colour (0xff546c78)));

    driver.moveTo (window, { 180, 90 });
    EXPECT_TRUE (settlesOn (Palette::deepTeal));
    EXPECT_EQ (button.getCurrentColours().text, juce::Colours::white);
}
