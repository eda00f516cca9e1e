// The two overlays that take the mouse, under real clicks: the click catcher reports a press anywhere on it (and
// may delete itself from its handler), and an info panel's transparent corners still keep clicks from the controls
// beneath.
#include "ui/overlays/ClickDismissOverlay.h"
#include "ui/overlays/InfoPanel.h"

#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;

struct OverlaysOnScreen : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (400, 300);
        window.addAndMakeVisible (underneath);
        underneath.setBounds (0, 0, 400, 300);
        underneath.onClick = [this] { ++clicksUnderneath; };
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override { window.removeFromDesktop(); }

    juce::Component window;
    juce::TextButton underneath { "under" };
    WindowDriver driver;
    int clicksUnderneath = 0;
};
} // namespace

TEST_F (OverlaysOnScreen, TheClickCatcherReportsEveryPressAnywhere)
{
    ClickDismissOverlay overlay;
    window.addAndMakeVisible (overlay);
    overlay.setBounds (window.getLocalBounds());

    std::vector<juce::Point<int>> presses;
    overlay.onMouseDown = [&presses] (const juce::MouseEvent& e) { presses.push_back (e.getPosition()); };

    driver.click (overlay, { 1, 1 });
    driver.click (overlay, { 398, 298 });
    driver.rightClick (overlay, { 200, 150 });

    ASSERT_EQ (presses.size(), 3u);
    EXPECT_EQ (presses[0], juce::Point<int> (1, 1));
    EXPECT_EQ (clicksUnderneath, 0);
}

TEST_F (OverlaysOnScreen, TheClickCatcherMayDeleteItselfFromItsHandler)
{
    auto overlay = std::make_unique<ClickDismissOverlay>();
    window.addAndMakeVisible (*overlay);
    overlay->setBounds (window.getLocalBounds());
    int calls = 0;
    overlay->onMouseDown = [&overlay, &calls] (const juce::MouseEvent&) {
        ++calls;
        overlay.reset();
    };

    driver.click (window, { 200, 150 });
    lumo::test::pumpMessages (50);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (overlay, nullptr);
}

TEST_F (OverlaysOnScreen, AnInfoPanelTakesClicksInItsTransparentCorners)
{
    InfoPanel panel;
    window.addAndMakeVisible (panel);
    panel.setBounds (100, 50, 240, 200);

    driver.click (panel, { 0, 0 });     // outside the rounded shape, inside the rectangle
    driver.click (panel, { 239, 199 }); // the opposite corner
    driver.click (panel);
    EXPECT_EQ (clicksUnderneath, 0);

    driver.click (window, { 50, 280 }); // beside the panel
    EXPECT_EQ (clicksUnderneath, 1);
}
