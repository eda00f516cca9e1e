// The A/B slots as a user works them: switching by click and key, copying onto the other slot, and the state menu
// of a right click on A or B with its clipboard shared by every LUMO window of the process.
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FlowTestHelpers.h"

#include "engine/ParameterIds.h"
#include "tests/support/ManualClock.h"
#include "ui/dialogs/ZolStateMenu.h"

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::infoPanelFollowsTheState;
using lumo::test::letterKey;
using lumo::test::liveValue;
using lumo::test::ManualClock;
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::slotValue;
using lumo::test::waitUntil;

// A preset name put on a slot, so the tests can check that the name travels with a copy, a paste
// or a click.
constexpr auto presetWithAFile = "Factory/Vocal Push";

// Adds to the on-screen editor fixture the steps for the A/B state menu and a check for the slot
// flash.
class SlotFlows : public EditorOnScreen
{
protected:
    // The base teardown runs first, so the window is gone before settle drains the messages it
    // left behind.
    void TearDown() override
    {
        EditorOnScreen::TearDown();
        settle(); // what the closed window left posted runs out before the next test
    }

    // The callout box holding the state menu, or nullptr when none is open; it is read afresh each
    // time because the box can be replaced or deleted between checks.
    juce::CallOutBox* stateMenuBox (LUMOAudioProcessorEditor& window) { return EditorTestAccess::stateMenu (window); }

    /** Right-clicks A or B and waits for the menu to show; nullptr when it does not. */
    ZolDialog::ZolStateMenu* openStateMenu (LUMOAudioProcessorEditor& window, int slot)
    {
        // Slot 0 picks the A button and any other value picks B.
        driver.rightClick (EditorTestAccess::button (window, slot == 0 ? "slotAButton" : "slotBButton"));

        // Waits for the box to exist and be showing, since the right click only starts the menu
        // opening; when pumpUntil gives up, the caller gets nullptr and can ASSERT on it.
        if (! pumpUntil ([&] { return stateMenuBox (window) != nullptr && stateMenuBox (window)->isShowing(); }))
            return nullptr;

        return EditorTestAccess::stateMenuContent (window);
    }

    /** Clicks a row of an open menu and lets the menu go. */
    void choose (BarButton& row)
    {
        // Settling after the click lets the menu's closing and the row's action finish before the
        // caller asserts on the result.
        driver.click (row);
        settle();
    }

    /** The slot flash runs over the button of that slot, twice. */
    ::testing::AssertionResult slotButtonFlashed (const char* buttonName)
    {
        auto& flash = overlay ("slotFlashOverlay");

        // The overlay must both be visible and sit exactly on the named button's bounds, so a
        // flash over the other slot fails.
        if (! flash.isVisible() || flash.getBounds() != part (buttonName).getBounds())
            return ::testing::AssertionFailure() << "no flash over " << buttonName;

        // The target opacity of 0.4 and the flash fade mode are what tell the slot flash apart
        // from other settings of this overlay.
        if (flash.targetOpacity != 0.4f || flash.fadeMode != EphemeralOverlay::Mode::flash)
            return ::testing::AssertionFailure() << "not the slot flash";

        return ::testing::AssertionSuccess();
    }
};

TEST_F (SlotFlows, ClicksAndTheAKeySwitchBetweenTheSlots)
{
    // Trace: A is set to -30, B starts at -18 and is set to -12, and each switch must then bring
    // back the value the other slot left.
    openEditor();
    set (ParamIds::threshold, -30.0f); // slot A

    driver.click (button ("slotBButton"));
    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -18.0f) << "B starts as a copy of the defaults";
    set (ParamIds::threshold, -12.0f); // slot B

    driver.click (button ("slotAButton"));
    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -30.0f);

    // pressKey returns whether the window took the key; both 'a' and 'A' must switch, in either
    // direction.
    EXPECT_TRUE (driver.pressKey (*editor, letterKey ('a')));
    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -12.0f);

    EXPECT_TRUE (driver.pressKey (*editor, letterKey ('A')));
    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -30.0f);
}

// A click on the slot already live keeps its values but still arms the switch guard and refreshes
// the window's copy of the slot name.
TEST_F (SlotFlows, ClickingTheLiveSlotChangesNothingButRearmsTheGuard)
{
    // The manual clock is made before the window opens, so the guard's timing here follows only
    // clock.advance.
    ManualClock clock;
    openEditor();
    set (ParamIds::threshold, -30.0f);
    processor.setSlotPresetName (0, presetWithAFile);

    // Moving the clock 1000 first lets any guard from opening the window run out, so the guard
    // seen afterwards can only come from the click.
    clock.advance (1000);
    ASSERT_FALSE (EditorTestAccess::isSlotSwitchGuardActive (*editor));
    driver.click (button ("slotAButton"));

    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -30.0f);
    EXPECT_TRUE (EditorTestAccess::isSlotSwitchGuardActive (*editor));
    EXPECT_EQ (EditorTestAccess::slotNameCopy (*editor, 0), presetWithAFile) << "the window's copy is refreshed";
    // 250 further on the clock, the guard armed by the click has ended.
    clock.advance (250);
    EXPECT_FALSE (EditorTestAccess::isSlotSwitchGuardActive (*editor));
}

// The C key copies the live slot's values, preset name, changed flag and base onto the other slot,
// arms the guard and flashes the target's button, but does not switch.
TEST_F (SlotFlows, TheCKeyCopiesTheLiveSlotOntoTheOtherWithItsNameFlagAndBase)
{
    ManualClock clock;
    openEditor();
    processor.setSlotPresetName (0, presetWithAFile);
    set (ParamIds::threshold, -30.0f);
    // A is made dirty first, so a true flag on B can only have come from the copy.
    ASSERT_TRUE (processor.isSlotDirty (0));

    EXPECT_TRUE (driver.pressKey (*editor, letterKey ('c')));

    EXPECT_FLOAT_EQ (slotValue (processor, 1, ParamIds::threshold), -30.0f);
    EXPECT_EQ (processor.getSlotPresetName (1), presetWithAFile);
    EXPECT_TRUE (processor.isSlotDirty (1));
    EXPECT_EQ (processor.getSlotBaseString (1), processor.getSlotBaseString (0));
    EXPECT_TRUE (EditorTestAccess::isSlotSwitchGuardActive (*editor)) << "the key arms the guard";
    EXPECT_TRUE (slotButtonFlashed ("slotBButton"));
    EXPECT_TRUE (processor.isSlotALive()) << "copying does not switch";
}

// The menu of the inactive slot B copies B onto the live A; the row arms no guard, flashes A and
// closes the menu.
TEST_F (SlotFlows, TheStateMenuOfBCopiesBOntoAAndFlashesA)
{
    ManualClock clock;
    openEditor();
    driver.click (button ("slotBButton"));
    set (ParamIds::threshold, -24.0f);
    driver.click (button ("slotAButton"));
    clock.advance (1000);

    auto* menu = openStateMenu (*editor, 1);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->copyToOtherButton.getButtonText(), "Copy B to A");
    EXPECT_EQ (menu->copyButton.getButtonText(), "Copy state");
    EXPECT_EQ (menu->pasteButton.getButtonText(), "Paste state");
    EXPECT_EQ (menu->resetButton.getButtonText(), "Reset to default");
    // The menu's size is pinned at 160 by 128.
    EXPECT_EQ (menu->getBounds().getWidth(), 160);
    EXPECT_EQ (menu->getBounds().getHeight(), 128);

    choose (menu->copyToOtherButton);

    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -24.0f) << "A is live and takes B's settings";
    EXPECT_TRUE (slotButtonFlashed ("slotAButton"));
    EXPECT_FALSE (EditorTestAccess::isSlotSwitchGuardActive (*editor)) << "the menu's rows arm no guard";
    EXPECT_EQ (stateMenuBox (*editor), nullptr) << "the menu closes after its row";
}

// The paste row starts disabled and clicking it then does nothing; once a slot is copied, the menu
// of either slot offers paste.
TEST_F (SlotFlows, PasteIsOfferedOnlyOnceSomethingWasCopied)
{
    openEditor();

    auto* menu = openStateMenu (*editor, 0);
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (menu->pasteButton.isEnabled()) << "nothing was copied in this process yet";
    settle(); // the menu fades in
    saveScreenshot ("state-menu-before-copy");

    const auto thresholdBefore = liveValue (processor, ParamIds::threshold);
    driver.click (menu->pasteButton);
    // Settling before the check leaves time for any paste to land, so an unchanged threshold shows
    // that none did.
    settle(); // a paste would apply at once
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), thresholdBefore);

    menu = openStateMenu (*editor, 0);
    ASSERT_NE (menu, nullptr);
    choose (menu->copyButton);
    EXPECT_TRUE (slotButtonFlashed ("slotAButton"));

    menu = openStateMenu (*editor, 1);
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->pasteButton.isEnabled());
    settle();
    saveScreenshot ("state-menu-of-b");
}

// The clipboard outlives a single processor: a slot copied in one instance is pasted into B of a
// second instance, and its values, name, changed flag and base all arrive.
TEST_F (SlotFlows, ASlotCopiedInOneWindowIsPastedIntoAnotherInstance)
{
    openEditor();
    processor.setSlotPresetName (0, presetWithAFile);
    set (ParamIds::threshold, -30.0f);
    set (ParamIds::mix, 0.5f);
    ASSERT_TRUE (processor.isSlotDirty (0));

    auto* menu = openStateMenu (*editor, 0);
    ASSERT_NE (menu, nullptr);
    choose (menu->copyButton);

    // A second instance of the plug-in in the same host process, with a window of its own.
    LUMOAudioProcessor other;
    // The second processor is prepared at 48000 Hz and 512 samples before a window is opened on
    // it, as a host would do.
    other.prepareToPlay (48000.0, 512);
    auto otherWindow = lumo::test::openWindowOn (other);
    ASSERT_NE (otherWindow, nullptr);

    menu = openStateMenu (*otherWindow, 1);
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (menu->pasteButton.isEnabled());
    choose (menu->pasteButton);

    EXPECT_FLOAT_EQ (slotValue (other, 1, ParamIds::threshold), -30.0f);
    EXPECT_FLOAT_EQ (slotValue (other, 1, ParamIds::mix), 0.5f);
    EXPECT_EQ (other.getSlotPresetName (1), presetWithAFile);
    EXPECT_TRUE (other.isSlotDirty (1));
    EXPECT_TRUE (other.hasSlotBase (1));
    // The base arrives as well: the pasted slot's base string matches the copied slot's.
    EXPECT_EQ (other.getSlotBaseString (1), processor.getSlotBaseString (0));
    EXPECT_EQ (EditorTestAccess::slotNameCopy (*otherWindow, 1), presetWithAFile);
    EXPECT_TRUE (other.isSlotALive()) << "pasting into B leaves A live";

    // Switching to the pasted slot brings its settings and its mark of changes.
    driver.click (EditorTestAccess::button (*otherWindow, "slotBButton"));
    EXPECT_FLOAT_EQ (liveValue (other, ParamIds::threshold), -30.0f);
    EXPECT_TRUE (other.isSlotDirty (1));
    otherWindow.reset();
}

// A reset from B's menu puts B back to the defaults under "Factory/Default" and clean, while the
// live A keeps its -12.
TEST_F (SlotFlows, ResettingTheInactiveSlotLeavesTheLiveOneAlone)
{
    openEditor();
    driver.click (button ("slotBButton"));
    set (ParamIds::threshold, -30.0f);
    processor.setSlotPresetName (1, presetWithAFile);
    driver.click (button ("slotAButton"));
    set (ParamIds::threshold, -12.0f);

    auto* menu = openStateMenu (*editor, 1);
    ASSERT_NE (menu, nullptr);
    choose (menu->resetButton);

    EXPECT_FLOAT_EQ (slotValue (processor, 1, ParamIds::threshold), -18.0f);
    EXPECT_EQ (processor.getSlotPresetName (1), "Factory/Default");
    EXPECT_FALSE (processor.isSlotDirty (1));
    EXPECT_TRUE (slotButtonFlashed ("slotBButton"));
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -12.0f);
    EXPECT_TRUE (processor.isSlotALive());

    driver.click (button ("slotBButton"));
    // When B comes back after the reset it holds the default -18 and is still not marked changed.
    EXPECT_FLOAT_EQ (liveValue (processor, ParamIds::threshold), -18.0f);
    EXPECT_FALSE (processor.isSlotDirty (1)) << "a reset slot is clean when it comes back";
}

// A right click on B while A's menu is open replaces A's box with a new one for B rather than
// leaving both open.
TEST_F (SlotFlows, RightClickingBWhileTheMenuOfAIsOpenOpensTheMenuOfB)
{
    openEditor();
    auto* menuOfA = openStateMenu (*editor, 0);
    ASSERT_NE (menuOfA, nullptr);
    // The SafePointer turns null when A's box is deleted, so the test can wait for that without
    // holding a dangling pointer.
    const juce::Component::SafePointer<juce::CallOutBox> boxOfA (stateMenuBox (*editor));

    auto* menuOfB = openStateMenu (*editor, 1);
    ASSERT_NE (menuOfB, nullptr);
    EXPECT_EQ (menuOfB->copyToOtherButton.getButtonText(), "Copy B to A");
    EXPECT_NE (stateMenuBox (*editor), boxOfA.getComponent());
    EXPECT_TRUE (pumpUntil ([&] { return boxOfA == nullptr; })) << "the first menu goes";
    EXPECT_TRUE (stateMenuBox (*editor) != nullptr && stateMenuBox (*editor)->isShowing());
}
// What replaces the live slot's state brings whether the info panel is open with it: the window shows it so, whether a
// copy, a paste or the host's restore replaced it.
TEST_F (SlotFlows, ACopyPasteOrRestoreIntoTheLiveSlotShowsItsInfoPanel)
{
    openEditor();
    const auto pressI = [this] { EXPECT_TRUE (driver.pressKey (*editor, letterKey ('i'))); };
    // Checks the panel's visibility and that the window's panel still agrees with the processor's
    // state.
    const auto panelShows = [this] (bool open) {
        return part ("infoPanel").isVisible() == open && infoPanelFollowsTheState (*editor, processor);
    };

    // Trace: the panel is opened in B and left closed in A; copying B onto A opens it; copying A,
    // closing it and pasting opens it again; saving, closing and restoring opens it once more.
    driver.click (button ("slotBButton"));
    pressI(); // open in B
    driver.click (button ("slotAButton"));
    ASSERT_TRUE (panelShows (false));

    auto* menu = openStateMenu (*editor, 1);
    ASSERT_NE (menu, nullptr);
    choose (menu->copyToOtherButton); // B, panel open, onto the live A
    EXPECT_TRUE (panelShows (true)) << infoPanelFollowsTheState (*editor, processor).message();

    menu = openStateMenu (*editor, 0);
    ASSERT_NE (menu, nullptr);
    choose (menu->copyButton);
    pressI(); // closed in A
    menu = openStateMenu (*editor, 0);
    ASSERT_NE (menu, nullptr);
    choose (menu->pasteButton); // A as it was copied, panel open
    EXPECT_TRUE (panelShows (true)) << infoPanelFollowsTheState (*editor, processor).message();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    pressI();
    ASSERT_TRUE (panelShows (false));
    processor.setStateInformation (saved.getData(), (int) saved.getSize()); // the host's undo
    // The restore is waited for instead of checked at once, leaving room for the window to catch
    // up after setStateInformation returns.
    EXPECT_TRUE (waitUntil ([&] { return panelShows (true); }))
        << infoPanelFollowsTheState (*editor, processor).message();
}
} // namespace
