// The A/B state menu on screen, clicked with the mouse: each row's action runs, then the menu is closed.
#include "ui/dialogs/ZolStateMenu.h"

#include "ui/lookandfeel/TransparentCalloutLaf.h"

#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpUntil;
using lumo::test::WindowDriver;
using ZolDialog::ZolStateMenu;

// Each test adds a state menu to a temporary desktop window and clicks its rows through the
// driver; logging builds callbacks that append their name to log, so the log shows which actions
// ran and in what order.
struct StateMenuWindow : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (400, 300);
        window.setWantsKeyboardFocus (true);
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override { window.removeFromDesktop(); }

    std::function<void()> logging (const char* what)
    {
        // The captured name is one of the string literals passed in, which lasts for the whole
        // program.
        return [this, what] { log.add (what); };
    }

    std::unique_ptr<ZolStateMenu> makeMenu (bool pasteEnabled)
    {
        // The five callbacks are, in order, copy to the other state, copy, paste, reset and
        // dismiss.
        auto menu = std::make_unique<ZolStateMenu> ("Copy A to B",
                                                    pasteEnabled,
                                                    logging ("copy to other"),
                                                    logging ("copy"),
                                                    logging ("paste"),
                                                    logging ("reset"),
                                                    logging ("dismiss"));
        // At 160 by 128 the four rows are 32 pixels high each.
        menu->setSize (160, 128);
        return menu;
    }

    juce::Component window;
    WindowDriver driver;
    juce::StringArray log;
};
} // namespace

TEST_F (StateMenuWindow, EachRowRunsItsActionAndThenCloses)
{
    // Child index i of the menu is its i-th row, in the same order as the constructor's callbacks.
    const std::pair<int, const char*> rows[] = {
        { 0, "copy to other" }, { 1, "copy" }, { 2, "paste" }, { 3, "reset" }
    };

    for (const auto& [index, action] : rows)
    {
        SCOPED_TRACE (action);
        log.clear();
        // Each pass adds a new menu; the last pass's menu was deleted at the end of its pass, and
        // that took it off the window.
        auto menu = makeMenu (true);
        window.addAndMakeVisible (*menu);

        driver.click (*menu->getChildComponent (index));

        // The row's own action is logged before the dismissal.
        EXPECT_EQ (log, juce::StringArray (action, "dismiss"));
    }
}

TEST_F (StateMenuWindow, ADisabledPasteRowDoesNothing)
{
    auto menu = makeMenu (false);
    window.addAndMakeVisible (*menu);

    // A disabled button ignores the click, so neither paste nor dismiss runs.
    driver.click (menu->pasteButton);

    EXPECT_TRUE (log.isEmpty());
}

TEST_F (StateMenuWindow, AnActionThatTakesTheMenuAwaySkipsTheDismissal)
{
    std::unique_ptr<ZolStateMenu> menu;
    // The menu is captured by reference so that its own action can delete it in the middle of the
    // click.
    menu = std::make_unique<ZolStateMenu> (
        "Copy A to B",
        true,
        [&] {
            log.add ("copy to other");
            menu.reset(); // the window closes the menu from inside the row's action
        },
        nullptr,
        nullptr,
        nullptr,
        logging ("dismiss"));
    menu->setSize (160, 128);
    window.addAndMakeVisible (*menu);

    driver.click (menu->copyToOtherButton);

    // Once the action has deleted the menu, the dismiss callback must not run.
    EXPECT_EQ (log, juce::StringArray ("copy to other"));
    EXPECT_EQ (menu, nullptr);
}

TEST_F (StateMenuWindow, InACallOutBoxTheDismissalClosesTheBox)
{
    ZolDialog::TransparentCalloutLaf calloutLook;
    juce::Component::SafePointer<juce::CallOutBox> box;
    auto menu = std::make_unique<ZolStateMenu> (
        "Copy B to A", false, logging ("copy to other"), logging ("copy"), logging ("paste"), logging ("reset"), [&] {
            log.add ("dismiss");
            if (box != nullptr)
                box->dismiss();
        });
    menu->setSize (160, 128);
    // The SafePointer goes null when the box deletes the menu it owns.
    juce::Component::SafePointer<ZolStateMenu> safeMenu (menu.get());
    box = &juce::CallOutBox::launchAsynchronously (std::move (menu), { 100, 40, 60, 20 }, &window);
    box->setLookAndFeel (&calloutLook);
    box->setArrowSize (0.0f);
    // The box is launched asynchronously, so the test waits until the menu is actually on screen.
    ASSERT_TRUE (pumpUntil ([&] { return safeMenu->isShowing(); }));

    driver.click (safeMenu->resetButton);

    EXPECT_EQ (log, juce::StringArray ("reset", "dismiss"));
    EXPECT_TRUE (pumpUntil ([&] { return box == nullptr && safeMenu == nullptr; }));
}
