// Loading, stepping, saving, overwriting and deleting presets in the real window, driven by mouse and keys.
#include "tests/editor/FlowTestHelpers.h"
#include "tests/editor/PresetWindowFixture.h"
#include "tests/support/FileFaults.h"
#include "tests/support/FolderSwappedForLink.h"
#include "tests/support/ManualClock.h"

using namespace lumo::test;

namespace
{
constexpr const char* invalidNameText =
    "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.";

/** Counts what a host hears of one parameter. */
struct HostEar : juce::AudioProcessorParameter::Listener
{
    explicit HostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostEar() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int changes = 0;
};

/** The threshold a preset file stores, read back from the file. */
float storedThreshold (const juce::File& file)
{
    const auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "threshold")
            return (float) param->getDoubleAttribute ("value");
    return std::numeric_limits<float>::quiet_NaN();
}
} // namespace

class EditorPresetFlows : public PresetWindow
{
protected:
    /** Checks the confirmation on top, then clicks its button with the caption shown. */
    void expectConfirmation (const juce::String& title,
                             const juce::String& text,
                             const juce::String& okCaption,
                             const juce::String& cancelCaption)
    {
        auto* shown = confirmation();
        ASSERT_NE (shown, nullptr) << "no dialog for " << title;
        EXPECT_EQ (shown->titleLabel.getText(), title);
        EXPECT_EQ (shown->messageLabel.getText(), text);
        EXPECT_EQ (shown->okButton.getButtonText(), okCaption);
        EXPECT_EQ (shown->cancelButton.isVisible(), cancelCaption.isNotEmpty());
        if (cancelCaption.isNotEmpty())
        {
            EXPECT_EQ (shown->cancelButton.getButtonText(), cancelCaption);
        }
    }

    void clickOk() { driver.click (confirmation()->okButton); }
    void clickCancel() { driver.click (confirmation()->cancelButton); }

    juce::StringArray userFiles()
    {
        juce::StringArray names;
        for (const auto& file : userFolder().findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (file.getRelativePathFrom (userFolder()));
        names.sort (false);
        return names;
    }
};

TEST_F (EditorPresetFlows, TheBypassStaysAsItWasAcrossALoad)
{
    for (const auto liveBypass : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (liveBypass);
        writePreset ("User/Vox.zol", { { "bypassOn", 1.0f - liveBypass }, { "threshold", -24.0f } });
        set ("bypassOn", liveBypass);
        set ("threshold", -30.0f);
        openEditor();

        HostEar ear (parameter ("bypassOn"));
        choose ("Vox");

        EXPECT_NEAR (value ("threshold"), -24.0f, 1.0e-3f);
        EXPECT_EQ (value ("bypassOn"), liveBypass);
        EXPECT_EQ (ear.changes, 0) << "the host saw the bypass move";
        EXPECT_EQ (button ("bypassButton").getToggleState(), liveBypass > 0.5f);
        EXPECT_EQ (overlay ("bypassOverlay").isVisible(), liveBypass > 0.5f);
        closeEditor();
    }
}

TEST_F (EditorPresetFlows, ALoadShowsNoChangeMarkAndChangesAfterItsGuardDo)
{
    ManualClock clock;
    writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    openEditor();
    EXPECT_EQ (displayText(), " Default ");

    choose ("Vox");
    EXPECT_EQ (displayText(), " Vox ");
    EXPECT_FALSE (processor.isSlotDirty (0));

    // The load's own changes leave the slot unchanged; a change right after it, within its 250 ms guard, is a change
    // all the same and shows at once.
    settle(); // the window takes a change in at its next message
    EXPECT_EQ (displayText(), " Vox ");
    set ("threshold", -10.0f);
    EXPECT_TRUE (waitUntil ([&] { return displayText() == " Vox * "; })) << displayText();

    clock.advance (250);
    set ("mix", 0.3f);
    settle(); // the window takes a change in at its next message
    EXPECT_EQ (displayText(), " Vox * ");
    EXPECT_EQ (part ("presetDisplay").getProperties()["presetName"].toString(), "Vox *");

    // Loading it again makes its values the base once more.
    clock.advance (250);
    choose ("Vox");
    EXPECT_EQ (displayText(), " Vox ");

    // A knob turned by the mouse marks it as well.
    clock.advance (250);
    driver.drag (slider ("thresholdKnob"), { 60, 60 }, { 60, 20 });
    EXPECT_TRUE (waitUntil ([&] { return displayText() == " Vox * "; })) << displayText();
}

// A preset whose state has the info panel open shows the panel, drawn in full even after a fade closed it, and its
// button says it is open.
TEST_F (EditorPresetFlows, APresetThatOpensTheInfoPanelShowsItWithItsButtonAgreeing)
{
    // No value of ours in it: its whole state becomes the live one, the panel's flag with it.
    const auto file = presetRoot().getChildFile ("User/Panel.zol");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<PARAMETERS_LUMO filterOffSentinelsVersion=\"1\" uiInfoPanelVisible=\"1\"/>"));
    openEditor();
    driver.click (button ("infoButton"));
    settle();
    driver.click (button ("infoButton")); // closed with its fade
    settle();

    choose ("Panel");
    EXPECT_TRUE ((bool) processor.apvts.state.getProperty ("uiInfoPanelVisible"));
    EXPECT_TRUE (waitUntil ([this] { return part ("infoPanel").isVisible() && part ("infoPanel").getAlpha() > 0.99f; }))
        << "visible " << part ("infoPanel").isVisible() << ", alpha " << part ("infoPanel").getAlpha();
    EXPECT_TRUE (infoPanelFollowsTheState (*editor, processor));
}

TEST_F (EditorPresetFlows, StepsFollowTheListAndWrapAround)
{
    keepFactoryPresets ({ "Default" });
    writePreset ("User/A.zol", { { "threshold", -11.0f } });
    writePreset ("User/B.zol", { { "threshold", -12.0f } });
    writePreset ("Loose.zol", { { "threshold", -13.0f } }); // lying in the preset root: reached by stepping
    openEditor();

    auto& next = part ("nextPresetButton");
    auto& previous = part ("previousPresetButton");
    const auto shiftRight = juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0);
    const auto shiftLeft = juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);

    struct Step
    {
        std::function<void()> action;
        const char* shown;
        const char* reference;
        float threshold;
    };
    const Step steps[] = {
        { [&] { driver.click (next); }, " Loose ", "Loose", -13.0f },
        { [&] { driver.click (next); }, " A ", "User/A", -11.0f },
        { [&] { driver.click (next); }, " B ", "User/B", -12.0f },
        { [&] { driver.click (next); }, " Default ", "Factory/Default", -18.0f }, // the last wraps to the first
        { [&] { driver.click (previous); }, " B ", "User/B", -12.0f },            // and the first to the last
        { [&] { driver.pressKey (previous, shiftLeft); }, " A ", "User/A", -11.0f },
        { [&] { driver.pressKey (previous, shiftRight); }, " B ", "User/B", -12.0f },
        { [&] { driver.pressKey (previous, shiftRight); }, " Default ", "Factory/Default", -18.0f },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.shown);
        step.action();
        EXPECT_TRUE (overlay ("presetFlashOverlay").isVisible()); // every load flashes, each from nothing
        EXPECT_EQ (overlay ("presetFlashOverlay").getAlpha(), 0.0f);
        EXPECT_TRUE (waitUntil ([&] { return displayText() == step.shown; })) << displayText();
        EXPECT_EQ (liveSlotName(), step.reference);
        EXPECT_NEAR (value ("threshold"), step.threshold, 1.0e-3f);
    }

    // The right arrow without Shift is not a step.
    driver.pressKey (previous, juce::KeyPress (juce::KeyPress::rightKey));
    settle (50); // a step loads at once, and its display follows at the next message
    EXPECT_EQ (liveSlotName(), "Factory/Default");
}

TEST_F (EditorPresetFlows, SavingANewPresetAsksForItsNameThenLoadsIt)
{
    openEditor();
    set ("threshold", -27.0f);

    openCallout();
    clickRow ("Save Preset");
    EXPECT_TRUE (calloutIsClosed());
    auto* prompt = nameDialog();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->titleLabel.getText(), "Save Preset");
    EXPECT_EQ (prompt->messageLabel.getText(), "Enter a name for the new preset");
    EXPECT_EQ (prompt->textEditor.getText(), "My Preset");
    EXPECT_EQ (prompt->textEditor.getHighlightedText(), "My Preset"); // typing replaces it
    EXPECT_TRUE (prompt->textEditor.hasKeyboardFocus (false));
    saveScreenshot ("editor-preset-save-dialog");

    driver.type (prompt->textEditor, "Bright Vox");
    EXPECT_TRUE (driver.pressKey (prompt->textEditor, juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (noDialogIsOpen());

    const auto saved = userFolder().getChildFile ("Bright Vox.zol");
    EXPECT_NEAR (storedThreshold (saved), -27.0f, 1.0e-3f);
    EXPECT_EQ (displayText(), " Bright Vox ");
    EXPECT_EQ (liveSlotName(), "User/Bright Vox");
    EXPECT_FALSE (processor.isSlotDirty (0));

    pumpMessages (250);
    openCallout();
    EXPECT_TRUE (calloutContent()->getVisibleRows()[(size_t) rowOf ("Bright Vox")].isCurrent);
}

TEST_F (EditorPresetFlows, SavingFromAFactoryPresetProposesItsNameAndCancelSavesNothing)
{
    openEditor();
    choose ("Smooth");
    pumpMessages (250);

    openCallout();
    clickRow ("Save Preset");
    auto* prompt = nameDialog();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->textEditor.getText(), "Smooth");

    driver.click (prompt->cancelButton);
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_TRUE (userFiles().isEmpty());
    EXPECT_EQ (liveSlotName(), "Factory/Smooth");

    // Saved under the same name it becomes a user preset at once: nothing of that name is in the user folder yet.
    pumpMessages (250);
    openCallout();
    clickRow ("Save Preset");
    ASSERT_NE (nameDialog(), nullptr);
    driver.pressKey (nameDialog()->textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_EQ (userFiles(), juce::StringArray ({ "Smooth.zol" }));
    EXPECT_EQ (liveSlotName(), "User/Smooth");
    EXPECT_EQ (displayText(), " Smooth ");
}

TEST_F (EditorPresetFlows, SavingOverAnExistingPresetAsksFirst)
{
    const auto vox = writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    openEditor();
    choose ("Vox");
    set ("threshold", -12.0f);

    for (const auto* answer : { "CANCEL", "OVERWRITE" })
    {
        SCOPED_TRACE (answer);
        pumpMessages (250);
        saveAs ("Vox");
        expectConfirmation ("Overwrite Preset", "\"Vox\" already exists. Overwrite it?", "OVERWRITE", "CANCEL");

        if (juce::String (answer) == "CANCEL")
        {
            clickCancel();
            EXPECT_TRUE (noDialogIsOpen());
            EXPECT_NEAR (storedThreshold (vox), -24.0f, 1.0e-3f);
        }
        else
        {
            clickOk();
            EXPECT_TRUE (noDialogIsOpen());
            EXPECT_NEAR (storedThreshold (vox), -12.0f, 1.0e-3f);
            EXPECT_EQ (displayText(), " Vox "); // reloaded: the saved values are the base
            EXPECT_NEAR (value ("threshold"), -12.0f, 1.0e-3f);
        }
    }
    EXPECT_EQ (userFiles(), juce::StringArray ({ "Vox.zol" }));
}

TEST_F (EditorPresetFlows, InvalidNamesSaveNothing)
{
    openEditor();
    for (const auto* name : { "CON", "  ...  ", "Up..There", "com1.zol" })
    {
        SCOPED_TRACE (name);
        pumpMessages (250);
        saveAs (name);
        expectConfirmation ("Invalid Name", invalidNameText, "OK", {});
        clickOk();
        EXPECT_TRUE (noDialogIsOpen());
        EXPECT_TRUE (userFiles().isEmpty());
        EXPECT_EQ (liveSlotName(), "Factory/Default");
    }
}

// A name typed in any script is saved as typed: only the reserved ASCII characters themselves are replaced, never a
// letter that merely shares its low byte with one of them (Cyrillic к о п Я Ъ, Devanagari ा ि प, CJK 个, Arabic
// ت د غ, hiragana ぜ ぼ, the fullwidth ＼).
TEST_F (EditorPresetFlows, NamesInAnyScriptAreSavedAsTyped)
{
    struct Typed
    {
        const char* typed; // UTF-8
        const char* saved; // the file's name without ".zol"; nullptr when the name is refused as invalid
    };
    const Typed cases[] = {
        { "Вокал", "Вокал" },
        { "Пик кик", "Пик кик" },
        { "个人", "个人" },
        { "غ", "غ" },
        { "ぜぼ", "ぜぼ" },
        { "＼", "＼" },
        { "पिता", "पिता" },
        { "صوت دافئ", "صوت دافئ" },
        { "Яркий Ъ", "Яркий Ъ" },
        { "ボーカル", "ボーカル" },
        { "Вок:ал?", "Вок ал" },        // the reserved ASCII characters are replaced as ever
        { "個人\xe3\x80\x80", "個人" }, // white space at the end, U+3000 here, is trimmed
        { "Ки..к", nullptr },           // would read as a parent folder in a path
    };

    openEditor();
    juce::StringArray expectedFiles;

    for (const auto& c : cases)
    {
        const juce::String typed (juce::CharPointer_UTF8 (c.typed));
        SCOPED_TRACE (c.typed);
        pumpMessages (250);
        saveAs (typed);

        if (c.saved == nullptr)
        {
            expectConfirmation ("Invalid Name", invalidNameText, "OK", {});
            clickOk();
            EXPECT_TRUE (noDialogIsOpen());
            continue;
        }

        const juce::String saved (juce::CharPointer_UTF8 (c.saved));
        EXPECT_TRUE (noDialogIsOpen());
        EXPECT_TRUE (userFolder().getChildFile (saved + ".zol").existsAsFile());
        EXPECT_EQ (liveSlotName(), "User/" + saved);
        expectedFiles.add (saved + ".zol");
    }

    expectedFiles.sort (false);
    EXPECT_EQ (userFiles(), expectedFiles);
}

TEST_F (EditorPresetFlows, SaveFailuresShowTheirOwnDialog)
{
    openEditor();

    // A folder standing where the preset file would go: the new file cannot replace it.
    ASSERT_TRUE (userFolder().getChildFile ("Blocked.zol/inside.txt").create().wasOk());
    saveAs ("Blocked");
    expectConfirmation ("Commit Error", "The preset file could not replace the target file.", "OK", {});
    saveScreenshot ("editor-preset-save-error-dialog");
    driver.pressKey (*confirmation(), juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_EQ (liveSlotName(), "Factory/Default");

    // A file standing where the user folder should be.
    ASSERT_TRUE (userFolder().deleteRecursively());
    ASSERT_TRUE (userFolder().replaceWithText ("not a folder"));
    pumpMessages (250);
    saveAs ("Anything");
    expectConfirmation ("Preset Folder Error", "The preset folder could not be created.", "OK", {});
    clickOk();
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_EQ (userFolder().loadFileAsString(), "not a folder");
}

TEST_F (EditorPresetFlows, AFullDiskShowsAWriteErrorAndKeepsThePreset)
{
    openEditor();
    SmallFilesystem disk (userFolder(), "1m");
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();

    set ("threshold", -24.0f);
    saveAs ("Vox");
    ASSERT_TRUE (noDialogIsOpen());
    const auto vox = userFolder().getChildFile ("Vox.zol");
    ASSERT_NEAR (storedThreshold (vox), -24.0f, 1.0e-3f);
    disk.fill();

    set ("threshold", -12.0f);
    pumpMessages (250);
    saveAs ("Vox");
    expectConfirmation ("Overwrite Preset", "\"Vox\" already exists. Overwrite it?", "OVERWRITE", "CANCEL");
    clickOk();
    expectConfirmation ("Write Error", "The preset data could not be written to disk.", "OK", {});
    clickOk();
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_NEAR (storedThreshold (vox), -24.0f, 1.0e-3f);
    EXPECT_EQ (userFiles(), juce::StringArray ({ "Vox.zol", "filler" }));
}

// A user folder that is a link to a synced folder: the list shows its presets and a save shows its new name.
TEST_F (EditorPresetFlows, ALinkedUserFolderIsListedAndSavedInto)
{
    const auto synced = presetRoot().getSiblingFile ("Synced");
    ASSERT_TRUE (userFolder().deleteRecursively());
    ASSERT_TRUE (synced.createDirectory().wasOk());
    ASSERT_TRUE (synced.createSymbolicLink (userFolder(), true));
    writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    openEditor();

    choose ("Vox");
    EXPECT_EQ (liveSlotName(), "User/Vox");

    set ("threshold", -12.0f);
    pumpMessages (250);
    saveAs ("Bright Vox");
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_NEAR (storedThreshold (synced.getChildFile ("Bright Vox.zol")), -12.0f, 1.0e-3f);
    EXPECT_EQ (displayText(), " Bright Vox ");
    EXPECT_EQ (liveSlotName(), "User/Bright Vox");
}

TEST_F (EditorPresetFlows, DeletingAUserPresetAsksThenLoadsTheDefault)
{
    const auto vox = writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    openEditor();
    choose ("Vox");

    for (const auto* answer : { "CANCEL", "DELETE" })
    {
        SCOPED_TRACE (answer);
        pumpMessages (250);
        openCallout();
        clickRow ("Delete Current Preset");
        expectConfirmation (
            "Delete Preset", "Are you sure you want to permanently delete\n\"Vox\"?", "DELETE", "CANCEL");

        if (juce::String (answer) == "CANCEL")
        {
            clickCancel();
            EXPECT_TRUE (noDialogIsOpen());
            EXPECT_TRUE (vox.existsAsFile());
            EXPECT_EQ (displayText(), " Vox ");
        }
        else
        {
            clickOk();
            EXPECT_TRUE (noDialogIsOpen());
            EXPECT_FALSE (vox.exists());
            EXPECT_EQ (displayText(), " Default ");
            EXPECT_EQ (liveSlotName(), "Factory/Default");
            EXPECT_NEAR (value ("threshold"), -18.0f, 1.0e-3f);
        }
    }

    pumpMessages (250);
    openCallout();
    EXPECT_EQ (std::count_if (calloutContent()->getVisibleRows().begin(),
                              calloutContent()->getVisibleRows().end(),
                              [] (const PresetEntry& row) { return row.label == "Vox"; }),
               0);
}

TEST_F (EditorPresetFlows, DeleteExplainsWhyItCannot)
{
    // Nothing selected: no preset file at all, and a slot without a name.
    keepFactoryPresets ({});
    processor.setSlotPresetName (0, {});
    openEditor();
    EXPECT_EQ (displayText(), " Default ");
    openCallout();
    clickRow ("Delete Current Preset");
    expectConfirmation ("Delete Preset", "No preset selected. Select a preset to delete.", "OK", {});
    clickOk();
    EXPECT_TRUE (noDialogIsOpen());
    closeEditor();

    // A factory preset: the callout offers no delete, and the flow itself refuses.
    processor.setSlotPresetName (0, "Factory/Smooth");
    openEditor();
    EditorTestAccess::deleteCurrentPreset (*editor);
    expectConfirmation ("Delete Preset", "Factory presets cannot be deleted.", "OK", {});
    clickOk();
    EXPECT_TRUE (noDialogIsOpen());
    closeEditor();

    // The file went away behind the window's back.
    const auto vox = writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    openEditor();
    choose ("Vox");
    ASSERT_TRUE (vox.deleteFile());
    pumpMessages (250);
    openCallout();
    clickRow ("Delete Current Preset");
    ASSERT_NE (confirmation(), nullptr);
    clickOk();
    expectConfirmation ("Delete Preset", "Delete failed.", "OK", {});
    clickOk();
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_EQ (displayText(), " Vox ");
    EXPECT_EQ (liveSlotName(), "User/Vox");
}

// Folders beside User whose names differ from it only in letter case are folders of their own, which the store
// deletes nothing in: each shows under its own name, Delete is not offered for their presets, and the flow says why
// when it is reached all the same.
TEST_F (EditorPresetFlows, DeleteIsOfferedOnlyForPresetsInTheUserFolder)
{
    const auto lower = writePreset ("user/Vox.zol", { { "threshold", -24.0f } });
    const auto upper = writePreset ("USER/Kick.zol", { { "threshold", -24.0f } });
    openEditor();

    openCallout();
    EXPECT_NE (rowOf ("user"), rowOf ("USER"));
    driver.click (part ("presetDisplay"));
    ASSERT_TRUE (calloutIsClosed());

    for (const auto* leaf : { "Vox", "Kick" })
    {
        SCOPED_TRACE (leaf);
        pumpMessages (250);
        choose (leaf);
        pumpMessages (250);
        openCallout();
        clickRow ("Delete Current Preset");
        EXPECT_TRUE (noDialogIsOpen());
        if (callout() != nullptr)
        {
            driver.click (part ("presetDisplay"));
            ASSERT_TRUE (calloutIsClosed());
        }

        EditorTestAccess::deleteCurrentPreset (*editor);
        expectConfirmation ("Delete Preset", "Only presets in the User folder can be deleted.", "OK", {});
        clickOk();
        EXPECT_TRUE (noDialogIsOpen());
    }
    EXPECT_TRUE (lower.existsAsFile());
    EXPECT_TRUE (upper.existsAsFile());
}

// While the delete asks, the folder of the preset it asks about becomes a link to a folder elsewhere holding a file of
// the same name: nothing is removed, the window says why, and the list is read again.
TEST_F (EditorPresetFlows, ADeleteWhoseFolderBecameALinkWhileItAskedRemovesNothingAndSaysSo)
{
    writePreset ("User/Top.zol", { { "threshold", -24.0f } });
    writePreset ("User/Sub/Deep.zol", { { "threshold", -24.0f } });
    openEditor();

    const std::pair<const char*, const char*> cases[] = { { "User/Sub", "Deep" }, { "User", "Top" } };
    for (const auto& [swappedFolder, leaf] : cases)
    {
        SCOPED_TRACE (swappedFolder);
        const auto fileName = juce::String (leaf) + ".zol";
        const auto elsewhere = presetRoot().getSiblingFile ("Elsewhere-" + juce::String (leaf));
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());
        for (const auto& name : { fileName, juce::String ("Keep.txt") })
            ASSERT_TRUE (elsewhere.getChildFile (name).replaceWithText ("outside"));

        pumpMessages (250);
        choose (leaf);
        ASSERT_EQ (liveSlotName(), juce::String (swappedFolder) + "/" + leaf);
        pumpMessages (250);
        openCallout();
        clickRow ("Delete Current Preset");
        expectConfirmation ("Delete Preset",
                            "Are you sure you want to permanently delete\n\"" + juce::String (leaf) + "\"?",
                            "DELETE",
                            "CANCEL");
        ASSERT_NE (confirmation(), nullptr);

        FolderSwappedForLink swap (presetRoot().getChildFile (swappedFolder), elsewhere);
        swap.swap();
        clickOk();
        expectConfirmation ("Delete Preset", "The preset changed on disk. Nothing was deleted.", "OK", {});
        if (confirmation() != nullptr)
            clickOk();
        EXPECT_TRUE (noDialogIsOpen());

        EXPECT_TRUE (swap.realFolder().getChildFile (fileName).existsAsFile());
        for (const auto& name : { fileName, juce::String ("Keep.txt") })
        {
            EXPECT_EQ (elsewhere.getChildFile (name).loadFileAsString(), "outside") << name;
        }
        EXPECT_EQ (displayText(), " " + juce::String (leaf) + " ");
    }
}

TEST_F (EditorPresetFlows, FilesChangedBehindTheWindowsBackBetweenScanAndClick)
{
    ManualClock clock;
    const auto gone = writePreset ("User/Gone.zol", { { "threshold", -24.0f } });
    const auto broken = writePreset ("User/Broken.zol", { { "threshold", -24.0f } });
    const auto changed = writePreset ("User/Changed.zol", { { "threshold", -24.0f } });
    openEditor();
    set ("threshold", -30.0f); // after the guard of the opening: the slot now differs from Default
    clock.advance (250);
    set ("mix", 0.4f);
    ASSERT_TRUE (waitUntil ([&] { return displayText() == " Default * "; })) << displayText();

    // Unreadable: reported, and the slot keeps its name, its values and its change mark.
    ASSERT_TRUE (broken.replaceWithText ("<PARAMETERS_LUMO><PARAM id=\"threshold\" value=\"-"));
    choose ("Broken");
    expectConfirmation ("Load Failed", "The preset file could not be read.", "OK", {});
    saveScreenshot ("editor-preset-load-failed-dialog");
    driver.pressKey (*confirmation(), juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_EQ (displayText(), " Default * ");
    EXPECT_EQ (liveSlotName(), "Factory/Default");
    EXPECT_NEAR (value ("threshold"), -30.0f, 1.0e-3f);
    EXPECT_TRUE (processor.isSlotDirty (0));

    // Rewritten: what is on disk now is loaded.
    clock.advance (250);
    writePreset ("User/Changed.zol", { { "threshold", -6.0f } });
    choose ("Changed");
    EXPECT_NEAR (value ("threshold"), -6.0f, 1.0e-3f);
    EXPECT_EQ (displayText(), " Changed ");

    // Gone: the default preset is loaded instead.
    clock.advance (250);
    ASSERT_TRUE (gone.deleteFile());
    choose ("Gone");
    EXPECT_TRUE (noDialogIsOpen());
    EXPECT_EQ (displayText(), " Default ");
    EXPECT_EQ (liveSlotName(), "Factory/Default");
    EXPECT_NEAR (value ("threshold"), -18.0f, 1.0e-3f);
}
