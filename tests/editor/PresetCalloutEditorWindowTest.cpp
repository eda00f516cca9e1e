// The preset callout of the real window, opened, read and clicked as a user does.
#include "editor/PresetCalloutRows.h"
#include "editor/PresetFolderWalk.h"
#include "tests/editor/PresetWindowFixture.h"
#include "tests/support/ManualClock.h"

using namespace lumo::test;

namespace
{
/** What the callout's rows show, one line each, as in the list: headers in capitals, "*" on the current preset. */
juce::StringArray describeRows (const ZolDialog::PresetCalloutContent& content)
{
    // Builds one line per row from getVisibleRows, so the presets of a folded folder never appear.
    // The switch has no default, so a row of a type it does not name adds no line.
    juce::StringArray lines;
    for (const auto& row : content.getVisibleRows())
    {
        switch (row.type)
        {
            case PresetEntryType::folderHeader:
                lines.add ("[" + row.label + "]");
                break;
            case PresetEntryType::preset:
                lines.add (row.label + (row.isCurrent ? " *" : ""));
                break;
            case PresetEntryType::separator:
                lines.add ("---");
                break;
            case PresetEntryType::saveAction:
                lines.add ("Save Preset");
                break;
            case PresetEntryType::deleteAction:
                lines.add ("Delete Current Preset");
                break;
            case PresetEntryType::note:
                lines.add ("(" + row.label + ")");
                break;
        }
    }
    return lines;
}

// The factory set in the order the callout lists it. Default leads and carries the mark because
// the window starts on Factory/Default in these tests. The rest follow by name, with 1 before 2 in
// "Loop Enhancer".
const juce::StringArray factoryPresetsInCalloutOrder {
    "Default *",
    "808 Texture",
    "Acoustic Guitar Juice",
    "Crunchy Mess",
    "Exciting Mix Bus",
    "Huge Drum Rooms",
    "I Like It Hot",
    "Kick Attack",
    "Loop Destroyer",
    "Loop Enhancer 1",
    "Loop Enhancer 2",
    "Master Touch",
    "Overheads Smoother",
    "Perfect Voice Leveler",
    "RockNRoll Vox",
    "Smooth",
    "Snare Top",
    "Sticky",
    "The One",
    "Vocal Push",
};
} // namespace

// Gives these window tests their own suite name; the preset files, the window and the helpers that
// open, click and read the callout all come from PresetWindow.
class EditorPresetCallout : public PresetWindow
{};

TEST_F (EditorPresetCallout, ListsEveryFolderUnderTheTopBar)
{
    writePreset ("User/Drums/Kick.zol", { { "threshold", -20.0f } });
    writePreset ("User/Vox.zol", { { "threshold", -22.0f } });
    // The expected rows show Kick and Vox without ".zol" but "Upper.ZOL" whole, and Notes.txt not
    // at all. Kick lies in User/Drums yet is listed under the [User] header.
    writePreset ("User/Upper.ZOL", { { "threshold", -24.0f } });
    writePreset ("Loose.zol", { { "threshold", -26.0f } }); // no folder: reached by stepping, not listed here
    writePreset ("User/Notes.txt", {});
    openEditor();

    auto& content = openCallout();

    juce::StringArray expected { "[Factory]" };
    expected.addArray (factoryPresetsInCalloutOrder);
    // Only User gets a header besides Factory: Drums has no header of its own, and Loose in the
    // preset root has no row.
    expected.addArray ({ "[User]", "Kick", "Upper.ZOL", "Vox", "---", "Save Preset", "Delete Current Preset" });
    EXPECT_EQ (describeRows (content), expected);

    // From the left edge of "<" to the right edge of ">", 6 px below the display, 14 rows and the padding high.
    EXPECT_EQ (callout()->getBounds(), juce::Rectangle<int> (172, 55, 424, 400));
    // The list above holds 28 rows: 2 headers, 23 presets and 3 actions. A height of 400 is 14 ×
    // 28 + 8, so the callout stops growing at 14 rows and shows fewer than the list holds.
    EXPECT_EQ (callout()->getBounds().getX(), part ("previousPresetButton").getX());
    EXPECT_EQ (callout()->getBounds().getRight(), part ("nextPresetButton").getRight());
    EXPECT_EQ (callout()->getY(), part ("presetDisplay").getBottom() + 6);

    saveScreenshot ("editor-preset-callout-open");
}

TEST_F (EditorPresetCallout, ACutListOpensWithWhatItFoundAndSaysSoInAQuietLastRow)
{
    keepFactoryPresets ({ "Default" });
    writePreset ("User/Vox.zol", { { "threshold", -22.0f } });
    juce::String deepest ("User");
    // With deepestFolderBelowTopFolders levels of "Deeper" under User, Kept sits at the deepest
    // level the scan enters and Lost one below it. The scan is then cut as tooDeep, and Lost has
    // no row.
    for (int level = 0; level < PresetScanBounds::deepestFolderBelowTopFolders; ++level)
        deepest += "/Deeper";
    writePreset (deepest + "/Kept.zol", { { "threshold", -30.0f } });        // the deepest folder the list enters
    writePreset (deepest + "/Deeper/Lost.zol", { { "threshold", -40.0f } }); // one below it
    openEditor();

    auto& content = openCallout();
    // The note's wording is taken from describeCut rather than written out, so this test does not
    // change when that text does.
    const auto note = PresetCalloutRows::describeCut (PresetScanCut::tooDeep);
    juce::StringArray expected { "[Factory]", "Default *", "[User]", "Kept", "Vox" };
    // The note comes after the last preset and before the separator, and it has no "*" because it
    // is not a preset.
    expected.add ("(" + note + ")");
    expected.addArray ({ "---", "Save Preset", "Delete Current Preset" });
    EXPECT_EQ (describeRows (content), expected);
    saveScreenshot ("editor-preset-callout-cut");

    // The note is no choice: the mouse does not light it, and a click leaves the callout open and the preset as it was.
    auto& list = content.getList();
    // Hovering first proves the note row has a place in the list and can be reached by the mouse,
    // so the click that follows lands on it.
    const auto noteRow = rowOf (note);
    driver.moveTo (list, list.getRowPosition (noteRow, true).getCentre());
    EXPECT_TRUE (waitUntil ([&] { return list.getHoverRow() == noteRow; })) << list.getHoverRow();
    saveScreenshot ("editor-preset-callout-cut-hovered");
    clickRow (note);
    settle(); // a choice closes the list at once, and a load or a dialog follows at the next message
    // The same content object means the callout stayed open. A closed and reopened callout would
    // hold new content.
    EXPECT_EQ (calloutContent(), &content);
    EXPECT_EQ (liveSlotName(), "Factory/Default");
    EXPECT_TRUE (noDialogIsOpen());
}

TEST_F (EditorPresetCallout, HeightFollowsTheRowsShown)
{
    struct Case
    {
        const char* name;
        juce::StringArray factoryKept;
        int height;
    };
    // Each height is the row count × 28 + 8. Three presets give a header, 3 presets and 3 actions:
    // 7 × 28 + 8 = 204. Default alone gives 5 rows: 148. No preset gives 3 rows: 92.
    const Case cases[] = {
        { "three presets", { "Default", "Smooth", "Sticky" }, 204 },
        { "Default alone: header, one preset and the actions", { "Default" }, 148 },
        { "no preset at all: separator, save and delete", {}, 92 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        keepFactoryPresets (c.factoryKept);
        openEditor();
        openCallout();
        EXPECT_EQ (callout()->getBounds(), juce::Rectangle<int> (172, 55, 424, c.height));
        // Closing the window after each case makes the next case build a new window and scan the
        // new factory set.
        closeEditor();
    }
}

TEST_F (EditorPresetCallout, AFoldedFolderStaysFoldedAtTheNextOpening)
{
    openEditor();
    openCallout();
    // A click on a folder's header folds it, and the folded state is kept by the window across the
    // close and reopen that follow.
    clickRow ("Factory");
    settle();
    driver.click (part ("presetDisplay"));
    ASSERT_TRUE (calloutIsClosed());
    pumpMessages (250); // the reopen guard
    openCallout();
    EXPECT_EQ (describeRows (*calloutContent()),
               juce::StringArray ({ "[Factory]", "---", "Save Preset", "Delete Current Preset" }));
    // Four rows: the folded header, the separator, save and delete. 4 × 28 + 8 = 120.
    EXPECT_EQ (callout()->getHeight(), 4 * 28 + 8);
}

TEST_F (EditorPresetCallout, TheDisplayTogglesItAndAClickThatClosedItDoesNotReopenIt)
{
    // Time moves only when the test calls advance, so the 220 ms reopen guard is measured exactly.
    ManualClock clock;
    openEditor();

    openCallout();
    driver.click (part ("presetDisplay"));
    EXPECT_TRUE (calloutIsClosed());

    clock.advance (219); // a click within 220 ms of the close is dropped
    driver.click (part ("presetDisplay"));
    settle(); // the list would start to show at the next message
    EXPECT_EQ (callout(), nullptr);

    // At 219 ms the click is dropped, and one more millisecond brings it to 220, where a click
    // opens the callout again.
    clock.advance (1);
    openCallout();
    EXPECT_NE (callout(), nullptr);

    // A click elsewhere in the window closes it too.
    driver.click (part ("thresholdKnob"));
    EXPECT_TRUE (calloutIsClosed());
}

TEST_F (EditorPresetCallout, ChoosingAPresetLoadsItAndMarksItCurrent)
{
    writePreset ("User/Vox.zol", { { "threshold", -24.0f }, { "mix", 0.5f }, { "releaseMs", 300.0f } });
    openEditor();

    openCallout();
    clickRow ("Vox");
    EXPECT_TRUE (calloutIsClosed());

    EXPECT_NEAR (value ("threshold"), -24.0f, 1.0e-3f);
    EXPECT_NEAR (value ("mix"), 0.5f, 1.0e-3f);
    EXPECT_NEAR (value ("releaseMs"), 300.0f, 1.0e-2f);
    // The display pads the name with one space on each side.
    EXPECT_EQ (displayText(), " Vox ");
    EXPECT_EQ (liveSlotName(), "User/Vox");
    // Slot 0 is the live slot. A load sets its base values, so the values it just applied do not
    // count as a change.
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_TRUE (overlay ("presetFlashOverlay").isVisible());
    EXPECT_EQ (overlay ("presetFlashOverlay").getBounds(), part ("presetDisplay").getBounds());

    // Waiting longer than the 220 ms guard lets the next click on the display open the callout.
    pumpMessages (250);
    const auto rows = describeRows (openCallout());
    EXPECT_TRUE (rows.contains ("Vox *"));
    EXPECT_TRUE (rows.contains ("Default")); // no longer current
}

TEST_F (EditorPresetCallout, DeleteIsOfferedOnlyForAUserPreset)
{
    writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    openEditor();

    // A factory preset is live: the row is there but does nothing except close the callout.
    openCallout();
    // While a factory preset is live, the Delete row only closes the callout.
    clickRow ("Delete Current Preset");
    EXPECT_TRUE (calloutIsClosed());
    EXPECT_TRUE (noDialogIsOpen());

    pumpMessages (250);
    choose ("Vox");
    pumpMessages (250);
    openCallout();
    clickRow ("Delete Current Preset");
    // With the user preset Vox now live, the same row brings up the delete question.
    EXPECT_NE (confirmation(), nullptr);
}

TEST_F (EditorPresetCallout, ANameTheListDoesNotKnowShowsAsTheDefaultOrTheFirstPreset)
{
    struct Case
    {
        const char* slotName;
        juce::StringArray factoryKept;
        const char* shown;
    };
    // An empty name and a name missing from the list both fall back to Default. Without a Default,
    // the first listed preset is used; Smooth comes before Sticky.
    const Case cases[] = {
        { "", { "Default", "Smooth" }, " Default " },
        { "User/Nowhere", { "Default", "Smooth" }, " Default " },
        { "User/Nowhere", { "Smooth", "Sticky" }, " Smooth " }, // no default: the first listed preset
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slotName) + " / " + c.factoryKept.joinIntoString (","));
        keepFactoryPresets (c.factoryKept);
        processor.setSlotPresetName (0, c.slotName);
        openEditor();

        EXPECT_EQ (displayText(), c.shown);
        const auto rows = describeRows (openCallout());
        // The fallback is also the preset marked current in the list: " Smooth " trimmed gives
        // "Smooth *".
        EXPECT_TRUE (rows.contains (juce::String (c.shown).trim() + " *")) << rows.joinIntoString (", ");
        EXPECT_EQ (processor.getSlotPresetName (0), c.slotName); // only the window's copy changes
        closeEditor();
    }
}

TEST_F (EditorPresetCallout, ClosingTheWindowMidFlowLeavesNothingBehind)
{
    writePreset ("User/Vox.zol", { { "threshold", -24.0f } });
    // writePreset returns the file, so the last case can turn it into garbage later.
    const auto broken = writePreset ("User/Broken.zol", { { "threshold", -24.0f } });

    struct Case
    {
        const char* name;
        std::function<void()> leaveMidFlow;
    };
    // Each case leaves the window with one step still pending, such as an open callout, a posted
    // dialog or a dialog on screen.
    const Case cases[] = {
        { "callout open", [this] { openCallout(); } },
        { "save prompt posted, not yet shown",
          [this] {
              openCallout();
              clickRow ("Save Preset");
          } },
        { "save prompt open",
          [this] {
              openCallout();
              clickRow ("Save Preset");
              ASSERT_NE (nameDialog(), nullptr);
              driver.type (nameDialog()->textEditor, "Half");
          } },
        { "overwrite question open",
          [this] {
              saveAs ("Vox");
              ASSERT_NE (confirmation(), nullptr);
          } },
        { "delete question posted",
          [this] {
              choose ("Vox");
              pumpMessages (250);
              openCallout();
              clickRow ("Delete Current Preset");
          } },
        { "load failure posted",
          [this, broken] {
              // Text that is not a preset makes the load fail, which posts the failure dialog.
              ASSERT_TRUE (broken.replaceWithText ("garbage"));
              openCallout();
              clickRow ("Broken");
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openEditor();
        c.leaveMidFlow();
        closeEditor();
        // Whatever was posted or fading runs now, and must find the window gone.
        EXPECT_TRUE (pumpUntilDelayedStepsHaveRun());
        // No modal dialog may outlive the window.
        EXPECT_TRUE (
            waitUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    }
}
