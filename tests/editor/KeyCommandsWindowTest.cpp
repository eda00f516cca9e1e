// The window's shortcut keys as the keyboard delivers them, with shortcuts on and off and with a text field holding
// the focus, and the clicks that share their handling.
#include "tests/editor/EditorWindowFixture.h"
#include "tests/editor/FlowTestHelpers.h"

#include "engine/ParameterIds.h"
#include "ui/dialogs/DialogLaunchers.h"

namespace
{
using lumo::test::EditorOnScreen;
using lumo::test::letterKey;
using lumo::test::pumpUntil;
using lumo::test::waitUntil;

// Shift with a cursor key and no character: shift-left and shift-right step through presets, while
// shift-up is used below as a key that is no shortcut.
juce::KeyPress shiftCursor (int keyCode) { return { keyCode, juce::ModifierKeys::shiftModifier, 0 }; }

// Each test opens the window on the fixture's processor, drives it through driver and reads the
// results back from parameters, named parts and the processor's slot state.
class KeyCommands : public EditorOnScreen
{
protected:
    void TearDown() override
    {
        EditorOnScreen::TearDown();
        settle(); // what the closed window left posted runs out before the next test
    }

    // Reads the parameter's atomic value directly, so a key's effect can be checked as soon as
    // press returns, without waiting for the controls to repaint.
    float value (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // True when the window took the key; false means it goes on to the host, which several tests
    // below expect.
    bool press (const juce::KeyPress& key) { return driver.pressKey (*editor, key); }

    /** The about panel fades in: its buttons take clicks once it is there in full, later on a slow machine. */
    void openAboutPanel()
    {
        // The logo's hit box toggles the panel, so a second click on it closes the panel again.
        driver.click (part ("logoHitBox"));
        ASSERT_TRUE (waitUntil ([this] {
            const auto& panel = part ("aboutPanel");
            return panel.isVisible() && panel.getAlpha() > 0.99f;
        }));
    }

    /** What every shortcut changes, read at once, so a key that acts shows up as a difference. */
    struct Snapshot
    {
        // slotBThreshold catches a copy of A onto B, since the tests set A's threshold to -30
        // before taking a snapshot.
        bool infoPanelOpen, slotAIsLive, developerPanelOpen;
        float bypass, mode, dualMono, slotBThreshold;

        bool operator== (const Snapshot& o) const
        {
            // Exact float equality is intended: an untouched parameter reads back the same value,
            // so any difference means some key acted.
            return infoPanelOpen == o.infoPanelOpen && slotAIsLive == o.slotAIsLive
                   && developerPanelOpen == o.developerPanelOpen && bypass == o.bypass && mode == o.mode
                   && dualMono == o.dualMono && slotBThreshold == o.slotBThreshold;
        }
    };

    Snapshot snapshot()
    {
        // Slot index 1 is B, the same index the copy check in EachShortcutRunsItsCommand reads
        // with getSlotState.
        return { part ("infoPanel").isVisible(),
                 processor.isSlotALive(),
                 part ("developerPanel").isVisible(),
                 value (ParamIds::bypassOn),
                 value (ParamIds::mode),
                 value (ParamIds::dualMono),
                 lumo::test::slotValue (processor, 1, ParamIds::threshold) };
    }

    // A click on a button shows the flash overlay in the button's parent with the button's bounds,
    // so matching both shows that a key behaved exactly like that click.
    bool flashedOver (const char* buttonName)
    {
        auto& flash = overlay ("buttonFlashOverlay");
        auto& target = part (buttonName);
        return flash.isVisible() && flash.getParentComponent() == target.getParentComponent()
               && flash.getBounds() == target.getBounds();
    }
};

TEST_F (KeyCommands, EachShortcutRunsItsCommand)
{
    openEditor();
    // Set in A before C copies A onto B, so the copy can be checked after switching to B.
    set (ParamIds::threshold, -30.0f);

    // Each toggle below is switched on with the lowercase letter and off with the uppercase one,
    // so both cases are shown to run the command.
    EXPECT_TRUE (press (letterKey ('i')));
    EXPECT_TRUE (part ("infoPanel").isVisible());
    EXPECT_EQ (button ("infoButton").getButtonText(), "-");
    // The panel's visibility is also written into the processor's state tree, which keeps it with
    // the saved project.
    EXPECT_TRUE ((bool) processor.apvts.state.getProperty ("uiInfoPanelVisible"));
    EXPECT_TRUE (flashedOver ("infoButton")) << "exactly as a click";
    EXPECT_TRUE (press (letterKey ('I')));
    EXPECT_FALSE (part ("infoPanel").isVisible());
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("uiInfoPanelVisible"));

    EXPECT_TRUE (press (letterKey ('b')));
    EXPECT_EQ (value (ParamIds::bypassOn), 1.0f);
    // The parameter changes at once, but the button's toggle follows later, so messages are pumped
    // until it catches up.
    EXPECT_TRUE (pumpUntil ([this] { return button ("bypassButton").getToggleState(); }));
    EXPECT_TRUE (press (letterKey ('B')));
    EXPECT_EQ (value (ParamIds::bypassOn), 0.0f);

    EXPECT_TRUE (press (letterKey ('c')));
    juce::MemoryBlock slotB;
    ASSERT_TRUE (processor.getSlotState (1, slotB));
    // A switches the live slot: first to B, whose threshold must now be A's copy, then back to A.
    EXPECT_TRUE (press (letterKey ('a')));
    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_EQ (value (ParamIds::threshold), -30.0f) << "B holds A's copy";
    EXPECT_TRUE (press (letterKey ('a')));
    EXPECT_TRUE (processor.isSlotALive());

    EXPECT_TRUE (press (letterKey ('d')));
    EXPECT_EQ (value (ParamIds::dualMono), 1.0f);
    EXPECT_TRUE (flashedOver ("dualMonoButton"));
    EXPECT_TRUE (press (letterKey ('D')));
    EXPECT_EQ (value (ParamIds::dualMono), 0.0f);

    EXPECT_TRUE (press (letterKey ('g')));
    EXPECT_TRUE (part ("developerPanel").isVisible());
    EXPECT_TRUE (press (letterKey ('G')));
    EXPECT_FALSE (part ("developerPanel").isVisible());

    const auto presetBefore = processor.getSlotPresetName (0);
    // Shift-right loads the next preset into slot 0, and shift-left must bring back the exact name
    // it had.
    EXPECT_TRUE (press (shiftCursor (juce::KeyPress::rightKey)));
    EXPECT_NE (processor.getSlotPresetName (0), presetBefore) << "the next preset loads";
    EXPECT_TRUE (press (shiftCursor (juce::KeyPress::leftKey)));
    EXPECT_EQ (processor.getSlotPresetName (0), presetBefore) << "and the previous one again";
    // The last key opens the preset list and leaves it open while the window closes in TearDown.
    EXPECT_TRUE (press (letterKey ('p')));
}

TEST_F (KeyCommands, MStepsThroughTheCompressorTypesAndWrapsToTheFirst)
{
    openEditor();
    // The mode after press i is (i + 1) % 4, so the four presses give 1, 2, 3 and then wrap to 0;
    // captions[i] is the button text expected for that mode.
    const char* captions[] = { "two", "one", "zero", "three" };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        // Alternating case shows that both m and M step forward rather than one stepping back.
        EXPECT_TRUE (press (letterKey (i % 2 == 0 ? 'm' : 'M')));
        EXPECT_EQ (value (ParamIds::mode), (float) ((i + 1) % 4));
        EXPECT_TRUE (pumpUntil ([&] { return button ("compressorTypeButton").getButtonText() == captions[i]; }));
    }
}

TEST_F (KeyCommands, KeysThatAreNoShortcutGoOnToTheHost)
{
    openEditor();
    set (ParamIds::threshold, -30.0f);
    const auto before = snapshot();

    // Unshifted cursor keys go to the host even though their shifted forms step presets; shift-up
    // and Escape are not bound either.
    const juce::KeyPress keys[] = { letterKey ('x'),
                                    letterKey ('1'),
                                    { juce::KeyPress::rightKey, 0, 0 },
                                    { juce::KeyPress::leftKey, 0, 0 },
                                    shiftCursor (juce::KeyPress::upKey),
                                    { juce::KeyPress::escapeKey, 0, 0 } };

    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (press (key));
    }

    EXPECT_TRUE (snapshot() == before);
}

TEST_F (KeyCommands, WithShortcutsOffEveryKeyGoesOnToTheHost)
{
    openEditor();
    set (ParamIds::threshold, -30.0f); // so that a copy onto B would show
    settle();
    openAboutPanel();
    // The switch lives in the about panel and is stored with the processor, which
    // areUiShortcutsEnabled reads back.
    driver.click (button ("shortcutsButton"));
    EXPECT_FALSE (processor.areUiShortcutsEnabled());
    EXPECT_FALSE (button ("shortcutsButton").getToggleState());
    driver.click (part ("logoHitBox")); // the logo lies under the panel's click catcher: this closes the panel
    settle();

    const auto before = snapshot();

    // Every shortcut letter in both cases; with A's threshold at -30, c would show up as a change
    // in slotBThreshold.
    for (const auto c : std::string ("iabcmdpgIABCMDPG"))
    {
        SCOPED_TRACE (c);
        EXPECT_FALSE (press (letterKey (c)));
    }

    EXPECT_FALSE (press (shiftCursor (juce::KeyPress::rightKey)));
    EXPECT_FALSE (press (shiftCursor (juce::KeyPress::leftKey)));
    EXPECT_TRUE (snapshot() == before);

    // Switched back on, and kept with the processor for the next window.
    openAboutPanel();
    driver.click (button ("shortcutsButton"));
    EXPECT_TRUE (processor.areUiShortcutsEnabled());
    // B is taken again at once, without reopening the window.
    EXPECT_TRUE (press (letterKey ('b')));
}

TEST_F (KeyCommands, LettersTypedIntoATextFieldRunNoCommand)
{
    openEditor();
    set (ParamIds::threshold, -30.0f);
    const auto before = snapshot();

    // The Detail label's inline field: the letters go into the field.
    driver.doubleClick (label ("detailLabel"));
    // The inline text editor exists only while the label is being edited, which the double click
    // starts.
    auto* field = label ("detailLabel").getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    // Focus reaches the field only after messages run, so typing before it would go to the window.
    ASSERT_TRUE (pumpUntil ([field] { return field->hasKeyboardFocus (false); }));
    driver.type (*editor, "abmigd");
    EXPECT_TRUE (field->getText().contains ("abmigd"));
    EXPECT_TRUE (snapshot() == before);
    // Escape ends the edit; its return value is ignored because the field may take it.
    press ({ juce::KeyPress::escapeKey, 0, 0 });
    settle();

    // A field that does not use the letters itself still keeps them from the window's commands.
    juce::TextEditor readOnlyField;
    readOnlyField.setReadOnly (true);
    readOnlyField.setBounds (10, 440, 200, 30);
    editor->addAndMakeVisible (readOnlyField);
    // Focus arrives asynchronously, hence the pump that follows before any key is pressed.
    readOnlyField.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return readOnlyField.hasKeyboardFocus (false); }));

    EXPECT_FALSE (press (letterKey ('b')));
    EXPECT_FALSE (press (letterKey ('a')));
    EXPECT_TRUE (snapshot() == before);
    // The field is a local and is destroyed at the end of the test, so it must leave the editor,
    // which lives on until TearDown.
    editor->removeChildComponent (&readOnlyField);
}

TEST_F (KeyCommands, LettersTypedIntoThePresetNameDialogRunNoCommand)
{
    openEditor();
    set (ParamIds::threshold, -30.0f);
    const auto before = snapshot();

    juce::String typed;
    // The callback receives the result and the typed text once the dialog closes.
    ZolDialog::showPresetNameDialog (
        editor.get(), "SAVE PRESET", "Name", {}, [&typed] (int, const juce::String& text) { typed = text; });
    // The dialog's field takes the focus later, so the pointer is read again on each pass of the
    // pump below.
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_TRUE (pumpUntil ([&] {
        field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
        return field != nullptr;
    }));

    driver.type (*editor, "Big Drums");
    EXPECT_EQ (field->getText(), "Big Drums");
    EXPECT_TRUE (snapshot() == before);

    press ({ juce::KeyPress::returnKey, 0, 0 });
    // The callback runs asynchronously after Return, so the test waits for it.
    EXPECT_TRUE (waitUntil ([&] { return typed == "Big Drums"; })) << typed;
}

TEST_F (KeyCommands, POpensAndClosesThePresetListAndTakesOverFromTheStateMenu)
{
    openEditor();
    // The callout counts as open only when it exists and is showing on screen.
    const auto calloutShows = [this] {
        auto* box = EditorTestAccess::presetCallout (*editor);
        return box != nullptr && box->isShowing();
    };

    EXPECT_TRUE (press (letterKey ('p')));
    EXPECT_TRUE (pumpUntil (calloutShows));
    EXPECT_TRUE (press (letterKey ('P')));
    // Closing removes the callout, so its accessor returns null rather than a hidden box.
    EXPECT_TRUE (pumpUntil ([this] { return EditorTestAccess::presetCallout (*editor) == nullptr; }));

    settle(); // past the guard that keeps a closing click from reopening the list
    driver.rightClick (button ("slotAButton"));
    ASSERT_TRUE (pumpUntil ([this] { return EditorTestAccess::stateMenu (*editor) != nullptr; }));
    EXPECT_TRUE (press (letterKey ('p'))); // the keys reach the window through the open menu
    // The state menu is gone as soon as the key returns, while the list appears later.
    EXPECT_EQ (EditorTestAccess::stateMenu (*editor), nullptr) << "the state menu gives way";
    EXPECT_TRUE (pumpUntil (calloutShows));
}

TEST_F (KeyCommands, DInAMonoLayoutIsTakenButDoesNothing)
{
    // A mono input and output layout; D is still taken but leaves dual mono at 0 and shows no
    // flash.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    openEditor();

    EXPECT_TRUE (press (letterKey ('d')));
    EXPECT_EQ (value (ParamIds::dualMono), 0.0f);
    EXPECT_FALSE (flashedOver ("dualMonoButton"));
}
} // namespace
