// Every way a user makes the window's passing parts go away: the preset list, the state menus of A and B, the
// dialogs and the panels, each closed by every road people take (a click outside, Escape, the opener again, a choice,
// the window closing, another program taking the focus). The window must survive each, forget the part, and take the
// next click as usual.
#include "tests/editor/FlowTestHelpers.h"
#include "tests/editor/PresetWindowFixture.h"

#include "tests/support/HeadlessDisplay.h"
#include "ui/dialogs/ZolStateMenu.h"

namespace
{
using lumo::test::ForeignWindow;
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;

class TransientParts : public lumo::test::PresetWindow
{
protected:
    // JUCE asks the screen where the pointer is to tell a click on a box's opener from a click elsewhere.
    TransientParts() { driver.setMovesScreenPointer (true); }

    void TearDown() override
    {
        PresetWindow::TearDown();
        settle(); // what the closed window left posted runs out, and must find it gone
    }

    /** A foreign window takes the focus; JUCE's boxes notice within a few of their 200 ms checks. */
    void giveFocusToAnotherProgram()
    {
        ASSERT_TRUE (foreignWindow.takeFocus()) << "the screen did not give the focus to the other window";
        lumo::test::waitUntil ([this] { return numModalComponents() == 0; });
    }

    /** Whatever closed the part: after JUCE has deleted its box (a later message), nothing of it is left, and the
        window takes the next click: B becomes the live slot. A closed window is opened again first. */
    void expectGoneAndTheWindowAnswers()
    {
        // Some roads close on a later message or after a fade, and a sanitized build on a busy machine delivers them
        // late: wait for what closes, and for every step the window left to run later.
        lumo::test::waitUntil ([this] {
            return numModalComponents() == 0 && (editor == nullptr || (dialog() == nullptr && numCallOutBoxes() == 0));
        });
        EXPECT_TRUE (lumo::test::pumpUntilDelayedStepsHaveRun());

        if (editor == nullptr)
        {
            EXPECT_EQ (numModalComponents(), 0);
            openEditor();
        }

        expectNothingLeftOpen();

        // The two ends of the list's bar drop the highlight the list held on them (a fade: a slow build ticks late).
        auto& previous = dynamic_cast<BarButton&> (button ("previousPresetButton"));
        auto& next = dynamic_cast<BarButton&> (button ("nextPresetButton"));
        EXPECT_TRUE (
            lumo::test::waitUntil ([&] { return previous.getHighlight() == 0.0f && next.getHighlight() == 0.0f; }));

        editor->toFront (true); // back from the other program, if it had the focus
        settle (100);

        driver.click (button ("slotBButton"));
        EXPECT_FALSE (processor.isSlotALive()) << "the click on B did nothing";
    }

    ForeignWindow foreignWindow;
};

//==============================================================================
enum class Menu
{
    presetList,
    stateMenuA,
    stateMenuB
};

enum class Road
{
    clickOutside,
    clickOnAnEmptySpot,
    escape,
    secondClickOnTheOpener,
    choice,
    theWindowClosing,
    anotherProgramTakingTheFocus
};

struct MenuCase
{
    Menu menu;
    Road road;
};

class MenusClose : public TransientParts, public ::testing::WithParamInterface<MenuCase>
{
protected:
    const char* slotButton() const { return GetParam().menu == Menu::stateMenuA ? "slotAButton" : "slotBButton"; }

    void open()
    {
        writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
        openEditor();

        if (GetParam().menu == Menu::presetList)
            openCallout();
        else
            ASSERT_NE (openStateMenu (slotButton()), nullptr);

        ASSERT_EQ (numModalComponents(), 1);
    }

    void close()
    {
        const auto isPresetList = GetParam().menu == Menu::presetList;

        switch (GetParam().road)
        {
            case Road::clickOutside:
                driver.click (part ("thresholdKnob"));
                break;
            case Road::clickOnAnEmptySpot:
                driver.click (*editor, { 600, 450 });
                break;
            case Road::escape:
                driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
                break;
            case Road::secondClickOnTheOpener:
                if (isPresetList)
                    driver.click (part ("presetDisplay"));
                else
                    driver.rightClick (button (slotButton()));
                break;
            case Road::choice:
                if (isPresetList)
                    clickRow ("Vox");
                else if (auto* menu = stateMenuContent())
                    driver.click (menu->copyButton);
                else
                    ADD_FAILURE() << "the menu went before it was chosen from";
                break;
            case Road::theWindowClosing:
                closeEditor();
                break;
            case Road::anotherProgramTakingTheFocus:
                giveFocusToAnotherProgram();
                break;
        }
    }
};

TEST_P (MenusClose, AndTheWindowAnswersTheNextClick)
{
    open();
    close();
    expectGoneAndTheWindowAnswers();
}

std::vector<MenuCase> everyMenuByEveryRoad()
{
    std::vector<MenuCase> cases;
    for (const auto menu : { Menu::presetList, Menu::stateMenuA, Menu::stateMenuB })
        for (const auto road : { Road::clickOutside,
                                 Road::clickOnAnEmptySpot,
                                 Road::escape,
                                 Road::secondClickOnTheOpener,
                                 Road::choice,
                                 Road::theWindowClosing,
                                 Road::anotherProgramTakingTheFocus })
            cases.push_back ({ menu, road });
    return cases;
}

std::string nameOf (const MenuCase& c)
{
    const char* menus[] = { "presetList", "stateMenuA", "stateMenuB" };
    const char* roads[] = {
        "aClickOutside",    "aClickOnAnEmptySpot",         "Escape", "aSecondClickOnTheOpener", "aChoice",
        "theWindowClosing", "anotherProgramTakingTheFocus"
    };
    return std::string (menus[(int) c.menu]) + "_by_" + roads[(int) c.road];
}

void PrintTo (const MenuCase& c, std::ostream* out) { *out << nameOf (c); }

INSTANTIATE_TEST_SUITE_P (EveryRoad,
                          MenusClose,
                          ::testing::ValuesIn (everyMenuByEveryRoad()),
                          [] (const ::testing::TestParamInfo<MenuCase>& tested) { return nameOf (tested.param); });

//==============================================================================
enum class Dialog
{
    savePrompt,
    deleteQuestion,
    loadFailedMessage
};

enum class Answer
{
    confirmButton,
    cancelButton,
    returnKey,
    escape,
    theWindowClosing
};

struct DialogCase
{
    Dialog dialog;
    Answer answer;
};

class DialogsClose : public TransientParts, public ::testing::WithParamInterface<DialogCase>
{
protected:
    void open()
    {
        writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
        const auto broken = writePreset ("User/Broken.zol", {});
        ASSERT_TRUE (broken.replaceWithText ("not a preset"));
        openEditor();

        switch (GetParam().dialog)
        {
            case Dialog::savePrompt:
                openCallout();
                clickRow ("Save Preset");
                ASSERT_NE (nameDialog(), nullptr);
                ASSERT_TRUE (
                    lumo::test::waitUntil ([this] { return nameDialog()->textEditor.hasKeyboardFocus (false); }));
                driver.type (nameDialog()->textEditor, "Fresh");
                break;
            case Dialog::deleteQuestion:
                choose ("Vox");
                pumpMessages (250); // the reopen guard
                openCallout();
                clickRow ("Delete Current Preset");
                ASSERT_NE (confirmation(), nullptr);
                break;
            case Dialog::loadFailedMessage:
                openCallout();
                clickRow ("Broken");
                ASSERT_NE (confirmation(), nullptr);
                break;
        }

        // Answered once the keyboard is in the dialog, as a user answers once the dialog shows its caret or focus.
        ASSERT_TRUE (
            lumo::test::waitUntil ([this] { return dialog() != nullptr && dialog()->hasKeyboardFocus (true); }));
        settle (100);
    }

    void answer()
    {
        auto* host = dialog();
        ASSERT_NE (host, nullptr);
        auto* confirm = dynamic_cast<ZolDialog::ConfirmContent*> (host->getContent());
        auto* prompt = dynamic_cast<ZolDialog::PresetNameContent*> (host->getContent());
        ASSERT_TRUE (confirm != nullptr || prompt != nullptr);

        switch (GetParam().answer)
        {
            case Answer::confirmButton:
                driver.click (confirm != nullptr ? static_cast<juce::Component&> (confirm->okButton)
                                                 : static_cast<juce::Component&> (prompt->confirmButton));
                break;
            case Answer::cancelButton:
                driver.click (confirm != nullptr ? static_cast<juce::Component&> (confirm->cancelButton)
                                                 : static_cast<juce::Component&> (prompt->cancelButton));
                break;
            case Answer::returnKey:
                driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
                break;
            case Answer::escape:
                driver.pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
                break;
            case Answer::theWindowClosing:
                closeEditor();
                break;
        }
    }
};

TEST_P (DialogsClose, AndTheWindowAnswersTheNextClick)
{
    open();
    answer();
    expectGoneAndTheWindowAnswers();
}

std::vector<DialogCase> everyDialogByEveryAnswer()
{
    std::vector<DialogCase> cases;
    for (const auto d : { Dialog::savePrompt, Dialog::deleteQuestion, Dialog::loadFailedMessage })
        for (const auto a : { Answer::confirmButton,
                              Answer::cancelButton,
                              Answer::returnKey,
                              Answer::escape,
                              Answer::theWindowClosing })
            if (! (d == Dialog::loadFailedMessage && a == Answer::cancelButton)) // a message has only OK
                cases.push_back ({ d, a });
    return cases;
}

std::string nameOfDialogCase (const DialogCase& c)
{
    const char* dialogs[] = { "savePrompt", "deleteQuestion", "loadFailedMessage" };
    const char* answers[] = { "itsConfirmButton", "itsCancelButton", "Return", "Escape", "theWindowClosing" };
    return std::string (dialogs[(int) c.dialog]) + "_by_" + answers[(int) c.answer];
}

void PrintTo (const DialogCase& c, std::ostream* out) { *out << nameOfDialogCase (c); }

INSTANTIATE_TEST_SUITE_P (EveryAnswer,
                          DialogsClose,
                          ::testing::ValuesIn (everyDialogByEveryAnswer()),
                          [] (const ::testing::TestParamInfo<DialogCase>& tested) {
                              return nameOfDialogCase (tested.param);
                          });

// A slow machine can hand the keyboard back to the list after the dialog took it, and the list then goes while it
// holds the keyboard. JUCE gives the keys of a hidden focused part to its parent, the window: Return and Escape must
// still reach the dialog. Here the list comes back over the open dialog, gets the keyboard and goes, in that order.
TEST_F (TransientParts, ADialogKeepsTheKeysWhenTheListGoesAfterIt)
{
    for (const auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (key == juce::KeyPress::escapeKey ? "Escape" : "Return");
        const auto broken = writePreset ("User/Broken.zol", {});
        ASSERT_TRUE (broken.replaceWithText ("not a preset"));
        openEditor();
        openCallout();
        clickRow ("Broken");
        ASSERT_NE (confirmation(), nullptr);
        ASSERT_TRUE (
            lumo::test::waitUntil ([this] { return dialog() != nullptr && dialog()->hasKeyboardFocus (true); }));

        EditorTestAccess::showPresetCallout (*editor);
        auto* box = EditorTestAccess::presetCallout (*editor);
        ASSERT_NE (box, nullptr);
        box->grabKeyboardFocus(); // as the window's late focus event gives it back to its last focused part
        ASSERT_TRUE (box->hasKeyboardFocus (true));

        EditorTestAccess::closePresetCallout (*editor);
        ASSERT_TRUE (lumo::test::waitUntil ([this] { return numCallOutBoxes() == 0; }));
        settle (100); // the list's going takes nothing else along at a later message
        ASSERT_NE (dialog(), nullptr);

        driver.pressKey (*editor, juce::KeyPress (key));
        EXPECT_TRUE (lumo::test::waitUntil ([this] { return dialog() == nullptr; }))
            << "the key did not reach the dialog";
        expectGoneAndTheWindowAnswers();
        closeEditor();
    }
}

//==============================================================================
// The panels are no menus: each closes by its own road, and none of them may leave the window deaf.
TEST_F (TransientParts, EachPanelClosesByItsOwnRoads)
{
    struct Case
    {
        const char* name;
        const char* panel;
        std::function<void()> open, close;
    };
    openEditor();
    auto& infoButton = button ("infoButton");
    const Case cases[] = {
        { "info panel by its button",
          "infoPanel",
          [&] { driver.click (infoButton); },
          [&] { driver.click (infoButton); } },
        { "info panel by I",
          "infoPanel",
          [&] { driver.pressKey (*editor, lumo::test::letterKey ('i')); },
          [&] { driver.pressKey (*editor, lumo::test::letterKey ('i')); } },
        { "about panel by a click outside",
          "aboutPanel",
          [&] { driver.click (part ("logoHitBox")); },
          [&] { driver.click (part ("kneeButton")); } },
        { "about panel by a click on the logo",
          "aboutPanel",
          [&] { driver.click (part ("logoHitBox")); },
          [&] { driver.click (part ("logoHitBox")); } },
        { "developer panel by G",
          "developerPanel",
          [&] { driver.pressKey (*editor, lumo::test::letterKey ('g')); },
          [&] { driver.pressKey (*editor, lumo::test::letterKey ('g')); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        ASSERT_TRUE (
            lumo::test::waitUntil ([&] { return part (c.panel).isVisible() && part (c.panel).getAlpha() > 0.99f; }));
        c.close();
        EXPECT_TRUE (lumo::test::waitUntil ([&] { return ! part (c.panel).isVisible(); }));
        EXPECT_TRUE (lumo::test::pumpUntilDelayedStepsHaveRun()); // the about panel's click catcher goes after it

        driver.click (button ("slotBButton"));
        EXPECT_FALSE (processor.isSlotALive());
        driver.click (button ("slotAButton"));
        EXPECT_TRUE (processor.isSlotALive());
    }
}
} // namespace
