// Dialogs shown in a window on screen and answered with real clicks and keys: what the caller hears, when the
// dialog goes, and that nothing is deleted under the handler that answered it.
#include "ui/dialogs/DialogLaunchers.h"

#include "tests/support/Snapshots.h"
#include "tests/support/WindowDriver.h"
#include "tests/ui/dialogs/StandInEditor.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::pumpMessages;
using lumo::test::pumpUntil;
using lumo::test::StandInEditor;
using lumo::test::WindowDriver;
using namespace ZolDialog;

/** A window that takes its time: it answers a dismissal only from the message loop, so the dialog stays on screen
    and clickable for a moment after its first result. */
struct SlowToDismissEditor : StandInEditor
{
    // Counts the request and defers the base class's dismissal to the message loop, so the dialog
    // stays clickable after its first answer. SafePointers let the queued call notice if the
    // editor or host was deleted in the meantime. A deleted editor makes it do nothing.
    void dismissDialogHost (juce::Component* host) override
    {
        ++dismissRequests;
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<SlowToDismissEditor> (this),
                                          safeHost = juce::Component::SafePointer<juce::Component> (host)] {
            if (safeThis != nullptr)
                safeThis->StandInEditor::dismissDialogHost (safeHost.getComponent());
        });
    }

    // Counts every dismissal request, repeated ones included. The slow tests expect exactly one
    // per dialog.
    int dismissRequests = 0;
};

// Shared by both editor types, so the same helpers drive an editor that dismisses at once and one
// that waits for the message loop.
template <typename Editor> struct DialogWindow : ::testing::Test
{
    // Real clicks and keys need the editor on screen with a peer, so setup waits until it is
    // showing.
    void SetUp() override
    {
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
        editor.toFront (true);
        ASSERT_TRUE (pumpUntil ([this] { return editor.isShowing(); }));
    }

    // A test may already have taken the editor off the desktop.
    void TearDown() override
    {
        if (editor.isOnDesktop())
            editor.removeFromDesktop();
    }

    void showConfirm (const juce::String& cancelText = "Cancel")
    {
        // Every result is appended, so a test can check that exactly one arrived.
        showConfirmDialog (
            &editor, "Delete Preset", "Are you sure?", "Delete", cancelText, [this] (int r) { results.push_back (r); });
        // Held through a SafePointer, which becomes null once the content is deleted. The tests
        // watch for that.
        confirm = editor.currentHost() != nullptr ? dynamic_cast<ConfirmContent*> (editor.currentHost()->getContent())
                                                  : nullptr;
        ASSERT_NE (confirm.getComponent(), nullptr);
        // Key presses go to the focused component, so this waits until the host or one of its
        // children has focus.
        ASSERT_TRUE (pumpUntil ([this] { return editor.currentHost()->hasKeyboardFocus (true); }));
    }

    void showPrompt (const juce::String& initialText = "My Preset")
    {
        showPresetNameDialog (&editor,
                              "Save Preset",
                              "Enter a name for the new preset",
                              initialText,
                              [this] (int r, const juce::String& text) {
                                  // Results and texts are appended together, so the same index
                                  // pairs each answer with the field's text at that moment.
                                  results.push_back (r);
                                  texts.push_back (text);
                              });
        prompt = editor.currentHost() != nullptr ? dynamic_cast<PresetNameContent*> (editor.currentHost()->getContent())
                                                 : nullptr;
        ASSERT_NE (prompt.getComponent(), nullptr);
        // Typing must land in the field, so this waits for the field itself to have focus, not
        // just the host.
        ASSERT_TRUE (pumpUntil ([this] { return prompt->textEditor.hasKeyboardFocus (false); }));
    }

    Editor editor;
    WindowDriver driver;
    std::vector<int> results;
    std::vector<juce::String> texts;
    juce::Component::SafePointer<ConfirmContent> confirm;
    juce::Component::SafePointer<PresetNameContent> prompt;
};

using Dialogs = DialogWindow<StandInEditor>;
using SlowDialogs = DialogWindow<SlowToDismissEditor>;

// Shared key presses. ctrlReturn uses commandModifier, which JUCE maps to Command on macOS.
const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress ctrlReturn { juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0 };
} // namespace

TEST_F (Dialogs, AButtonAnswersOnceAndTheDialogIsDeletedOnlyAfterTheClick)
{
    for (const auto ok : { true, false })
    {
        SCOPED_TRACE (ok ? "DELETE" : "CANCEL");
        results.clear();
        showConfirm();
        juce::Component::SafePointer<juce::Component> host (editor.currentHost());

        // The result and the removal from the window must both happen while the click is handled.
        // Deletion must wait until afterwards, since the clicked button belongs to the content.
        driver.click (ok ? confirm->okButton : confirm->cancelButton);

        EXPECT_EQ (results, std::vector<int> { ok ? 1 : 0 });
        EXPECT_EQ (editor.openDialogCount, 0);
        EXPECT_EQ (editor.currentDialog.getComponent(), nullptr);
        EXPECT_EQ (editor.getNumChildComponents(), 0); // off the window at once...
        EXPECT_NE (confirm.getComponent(), nullptr);   // ...but deleted only once the click has been handled
        // Both the content and its host must go once queued messages run.
        EXPECT_TRUE (pumpUntil ([&] { return confirm == nullptr && host == nullptr; }));
    }
}

TEST_F (Dialogs, EscapeCancelsAndReturnOrCtrlReturnConfirm)
{
    struct KeyCase
    {
        const char* name;
        juce::KeyPress key;
        const char* cancelText; // empty: a one-button message
        int result;
    };

    const KeyCase cases[] = {
        { "Escape", escapeKey, "Cancel", 0 },       { "Escape on a message", escapeKey, "", 0 },
        { "Return", returnKey, "Cancel", 1 },       { "Return on a message", returnKey, "", 1 },
        { "Ctrl+Return", ctrlReturn, "Cancel", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        results.clear();
        showConfirm (c.cancelText);

        // pressKey reports whether some component took the key. Each of these keys must be taken
        // and answered at once.
        EXPECT_TRUE (driver.pressKey (editor, c.key));
        EXPECT_EQ (results, std::vector<int> { c.result });
        EXPECT_EQ (editor.openDialogCount, 0);
        EXPECT_TRUE (pumpUntil ([this] { return confirm == nullptr; }));
    }
}

TEST_F (Dialogs, OtherKeysPassTheDialogByAndLeaveItOpen)
{
    showConfirm();

    for (const auto& key : { juce::KeyPress ('c', {}, 'c'),
                             juce::KeyPress (juce::KeyPress::spaceKey),
                             juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0) })
    {
        SCOPED_TRACE (key.getTextDescription());
        // The dialog must let these keys go untaken, leaving it open with nothing delivered.
        EXPECT_FALSE (driver.pressKey (editor, key));
    }

    EXPECT_TRUE (results.empty());
    EXPECT_EQ (editor.openDialogCount, 1);
}

TEST_F (Dialogs, TypingReplacesTheProposedNameAndTheCallerReadsTheField)
{
    struct AnswerCase
    {
        const char* how;
        int result;
    };

    const AnswerCase cases[] = { { "Return", 1 }, { "Ctrl+Return", 1 }, { "SAVE", 1 }, { "CANCEL", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        results.clear();
        texts.clear();
        showPrompt ("My Preset");

        // After typing, the field holds only what was typed, so the proposed name does not
        // survive.
        driver.type (editor, "Vox Lead");
        EXPECT_EQ (prompt->textEditor.getText(), "Vox Lead");

        const juce::String how (c.how);

        if (how == "Return")
        {
            EXPECT_TRUE (driver.pressKey (editor, returnKey));
        }
        else if (how == "Ctrl+Return")
        {
            EXPECT_TRUE (driver.pressKey (editor, ctrlReturn));
        }
        else
        {
            driver.click (how == "SAVE" ? prompt->confirmButton : prompt->cancelButton);
        }

        // Every way of answering delivers the field's text, Cancel included.
        EXPECT_EQ (results, std::vector<int> { c.result });
        EXPECT_EQ (texts, std::vector<juce::String> { "Vox Lead" });
        EXPECT_EQ (editor.openDialogCount, 0);
        EXPECT_TRUE (pumpUntil ([this] { return prompt == nullptr; }));
    }
}

TEST_F (Dialogs, EscapeInTheNameFieldCancels)
{
    // The field consumes Escape itself, so the host never sees it: the field's own Escape handler must cancel.
    showPrompt ("Smooth");

    EXPECT_TRUE (driver.pressKey (editor, escapeKey));

    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (texts, std::vector<juce::String> { "Smooth" });
    EXPECT_EQ (editor.openDialogCount, 0);
    EXPECT_TRUE (pumpUntil ([this] { return prompt == nullptr; }));
    pumpMessages (50);              // an answer comes at once or never
    EXPECT_EQ (results.size(), 1u); // and nothing arrives later
}

TEST_F (Dialogs, ADialogWhoseContentIsGoneIsStillDismissedWithoutTheCaller)
{
    showConfirm();
    // The host is left without a content, so no answer can be read from it.
    editor.currentHost()->content.reset();

    // Escape is still taken and closes the dialog, but the caller's callback is not run.
    EXPECT_TRUE (driver.pressKey (editor, escapeKey));

    EXPECT_TRUE (results.empty());
    EXPECT_EQ (editor.openDialogCount, 0);
}

TEST (DialogTeardown, ClosingTheWindowWithADialogOpenOrJustAnsweredIsClean)
{
    for (const auto answerFirst : { false, true })
    {
        // Both the open case and the case with the answer's deletion still pending are covered.
        SCOPED_TRACE (answerFirst ? "answered, deletion pending" : "open, text being typed");
        auto editor = std::make_unique<StandInEditor>();
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); }));

        int answers = 0;
        showPresetNameDialog (
            editor.get(), "Save Preset", "Enter a name", "Bass", [&answers] (int, const juce::String&) { ++answers; });
        auto* prompt = dynamic_cast<PresetNameContent*> (editor->currentHost()->getContent());
        ASSERT_NE (prompt, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return prompt->textEditor.hasKeyboardFocus (false); }));
        WindowDriver driver;
        driver.type (*editor, "Half");

        if (answerFirst)
            driver.click (prompt->confirmButton);

        // Destroying the editor here lets the next pump run whatever the click queued, after the
        // window is gone.
        editor.reset(); // the host closes the window before the message loop runs again
        pumpMessages (50); // an answer comes at once or never
        EXPECT_EQ (answers, answerFirst ? 1 : 0);
    }
}

TEST_F (Dialogs, SnapshotOfTheNamePrompt)
{
    showPrompt ("My Preset");
    // Pending messages run before the capture.
    pumpMessages (50);
    EXPECT_TRUE (
        lumo::test::saveSnapshot (editor.createComponentSnapshot (editor.getLocalBounds()), "dialog-preset-name"));
}

TEST_F (SlowDialogs, ASecondClickOrKeyBeforeTheDialogGoesDeliversNothing)
{
    showConfirm();

    // SlowToDismissEditor keeps the dialog up after the first click, so the second click of the
    // double click reaches the same button.
    driver.doubleClick (confirm->okButton); // a double click on DELETE must not delete two presets
    // The dialog must still exist, or the clicks and keys that follow would hit nothing and prove
    // nothing.
    ASSERT_NE (confirm.getComponent(), nullptr);
    driver.click (confirm->cancelButton);
    driver.pressKey (editor, returnKey);
    driver.pressKey (editor, escapeKey);

    EXPECT_EQ (results, std::vector<int> { 1 });
    // Only the first answer asks for dismissal. The later clicks and keys add no request.
    EXPECT_EQ (editor.dismissRequests, 1);
    EXPECT_TRUE (pumpUntil ([this] { return confirm == nullptr; }));
    EXPECT_EQ (editor.openDialogCount, 0);
}

TEST_F (SlowDialogs, ReturnTwiceInTheNameFieldSavesOnce)
{
    showPrompt ("Kick");

    // The second Return arrives while the dismissal is still queued, and it must not deliver a
    // second save.
    driver.pressKey (editor, returnKey);
    driver.pressKey (editor, returnKey);

    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_TRUE (pumpUntil ([this] { return prompt == nullptr; }));
}
