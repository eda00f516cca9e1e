// Closing the window while the slot, key and panel flows have something in flight: an open state menu, one still
// fading out, a panel fading, a delayed close step, a flash. Run these under AddressSanitizer too.
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FlowTestHelpers.h"

#include "ui/dialogs/DialogLaunchers.h"
#include "ui/dialogs/ZolStateMenu.h"

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::letterKey;
using lumo::test::openWindowOn;
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::waitUntil;

using SafeBox = juce::Component::SafePointer<juce::CallOutBox>;

class FlowsTeardown : public EditorOnScreen
{
protected:
    ZolDialog::ZolStateMenu* openStateMenu (LUMOAudioProcessorEditor& window, int slot)
    {
        driver.rightClick (EditorTestAccess::button (window, slot == 0 ? "slotAButton" : "slotBButton"));

        if (! pumpUntil ([&] {
                auto* box = EditorTestAccess::stateMenu (window);
                return box != nullptr && box->isShowing();
            }))
            return nullptr;

        return EditorTestAccess::stateMenuContent (window);
    }
};

TEST_F (FlowsTeardown, ClosingWithTheStateMenuOpenTakesTheMenuAlong)
{
    openEditor();
    ASSERT_NE (openStateMenu (*editor, 0), nullptr);
    const SafeBox box (EditorTestAccess::stateMenu (*editor));

    closeEditor();
    EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }));
    pumpMessages (300); // the menu's delayed steps find nothing
}

TEST_F (FlowsTeardown, ClosingWhileAStateMenuFadesOutLeavesItNothingOfTheWindows)
{
    openEditor();
    auto* menu = openStateMenu (*editor, 1);
    ASSERT_NE (menu, nullptr);
    const SafeBox box (EditorTestAccess::stateMenu (*editor));

    // The row closes the menu, which starts fading; the window closes in the same breath.
    driver.click (menu->copyButton);
    ASSERT_EQ (EditorTestAccess::stateMenu (*editor), nullptr);
    closeEditor();

    EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }));
    pumpMessages (300);
}

TEST_F (FlowsTeardown, ClosingWithPanelsFlashesAndDelayedStepsInFlight)
{
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        openEditor();

        switch (round)
        {
            case 0: // the about panel just closed: its close step is still to come
                driver.click (part ("logoHitBox"));
                pumpMessages (50);
                driver.click (part ("logoHitBox"));
                break;
            case 1: // the info panel fading in, the developer panel shown
                driver.pressKey (*editor, letterKey ('i'));
                driver.pressKey (*editor, letterKey ('g'));
                break;
            case 2: // the info panel fading out
                driver.pressKey (*editor, letterKey ('i'));
                pumpMessages (200);
                driver.pressKey (*editor, letterKey ('i'));
                break;
            case 3: // a slot flash and a copy
                driver.pressKey (*editor, letterKey ('c'));
                break;
            case 4: // a menu on A gives way to one on B, and the window closes before the first box is deleted
                openStateMenu (*editor, 0);
                openStateMenu (*editor, 1);
                break;
            default: // a state menu fading while the about panel fades in
                openStateMenu (*editor, 0);
                driver.click (part ("logoHitBox"));
                break;
        }

        closeEditor();
        pumpMessages (300); // everything the closed window left posted runs now, and must find nothing
    }
}

TEST_F (FlowsTeardown, ClosingWithThePresetListADialogAndAStateMenuAboutTheWindow)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        openEditor();
        ASSERT_NE (openStateMenu (*editor, round % 2), nullptr);
        const SafeBox menu (EditorTestAccess::stateMenu (*editor));
        SafeBox callout;

        if (round < 2) // the preset list takes over from the state menu, which fades out meanwhile
        {
            driver.pressKey (*editor, letterKey ('p'));
            ASSERT_TRUE (pumpUntil ([this] { return EditorTestAccess::presetCallout (*editor) != nullptr; }));
            callout = EditorTestAccess::presetCallout (*editor);
        }

        if (round > 0) // a dialog over all of it: the list closes at once, a state menu fades out
        {
            ZolDialog::showConfirmDialog (editor.get(), "DELETE PRESET", "Delete it?", "OK", "CANCEL", [] (int) {});
            EXPECT_EQ (EditorTestAccess::presetCallout (*editor), nullptr);
            EXPECT_EQ (EditorTestAccess::stateMenu (*editor), nullptr);
        }

        closeEditor();
        EXPECT_TRUE (pumpUntil ([&] { return menu == nullptr && callout == nullptr; }));
        pumpMessages (300);
    }
}

TEST_F (FlowsTeardown, ClosingOneWindowLeavesAnotherInstancesMenuWorking)
{
    openEditor();
    LUMOAudioProcessor other;
    other.prepareToPlay (48000.0, 512);
    auto otherWindow = openWindowOn (other);
    ASSERT_NE (otherWindow, nullptr);

    ASSERT_NE (openStateMenu (*editor, 0), nullptr);
    closeEditor();
    pumpMessages (100);

    auto* menu = openStateMenu (*otherWindow, 0);
    ASSERT_NE (menu, nullptr);
    driver.click (menu->copyButton);
    EXPECT_TRUE (waitUntil ([&] { return EditorTestAccess::stateMenu (*otherWindow) == nullptr; }));
    otherWindow.reset();
    pumpMessages (300);
}
} // namespace
