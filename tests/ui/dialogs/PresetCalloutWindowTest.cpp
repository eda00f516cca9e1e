// The preset list in a call-out box over a window, as the editor opens it, used with the mouse.
#include "ui/dialogs/PresetCalloutContent.h"

#include "ui/lookandfeel/TransparentCalloutLaf.h"

#include "tests/support/WindowDriver.h"
#include "tests/ui/dialogs/PresetRows.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumo::test;
using ZolDialog::HoverListBox;
using ZolDialog::PresetCalloutContent;

// Each test gets an editor-sized temporary window on the desktop, opens the preset list in a
// call-out box over it, and records every callback by name in log; box and content are
// SafePointers, so they read null once the box has deleted itself and the list it owns.
struct CalloutWindow : ::testing::Test
{
    void SetUp() override
    {
        window.setSize (832, 480);
        window.setWantsKeyboardFocus (true);
        // Putting the window on the desktop gives it a peer, so it can actually show, and so can
        // the call-out box launched as its child.
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        window.toFront (true);
        // pumpUntil runs the message loop until the condition holds; ASSERT ends the test at once
        // if the window never appears.
        ASSERT_TRUE (pumpUntil ([this] { return window.isShowing(); }));
    }

    void TearDown() override
    {
        if (box != nullptr)
        {
            // calloutLook is a fixture member destroyed after TearDown, and the box is deleted
            // asynchronously, so it is detached from the look-and-feel before it is dismissed.
            box->setLookAndFeel (nullptr);
            box->dismiss();
        }

        // Dismissal deletes the box on a later message, and that deletion is what nulls the
        // SafePointer.
        EXPECT_TRUE (pumpUntil ([this] { return box == nullptr; }));
        // Any call the content delayed by replaceDelayMs gets to run while the window it may touch
        // still exists.
        EXPECT_TRUE (pumpUntilDelayedCallsHaveRun (PresetCalloutContent::replaceDelayMs));
        window.removeFromDesktop();
    }

    /** Opens the list where the editor puts it: below the top bar, 424 wide, the box sized to the content. */
    void open (std::vector<PresetEntry> rows, bool canDelete = true)
    {
        // The close callback dismisses the box the way the editor does, so a test sees "close" in
        // the log and then the box going away.
        auto list = std::make_unique<PresetCalloutContent> (
            std::move (rows),
            [this] (const juce::String& reference) { log.add ("chosen " + reference); },
            [this] { log.add ("save"); },
            [this] { log.add ("delete"); },
            canDelete,
            &folders,
            [this] {
                log.add ("close");
                if (box != nullptr)
                    box->dismiss();
            });
        // The list works out its own height from its rows; only its width is forced to the anchor
        // width.
        const auto height = list->getHeight();
        list->setSize (anchorWidth, height);
        // The raw pointer is taken before ownership of the list moves into the box.
        content = list.get();
        // The box owns the list from here on; its target is a one-pixel-high strip at the anchor,
        // as wide as the list.
        box =
            &juce::CallOutBox::launchAsynchronously (std::move (list), { anchor.x, anchor.y, anchorWidth, 1 }, &window);
        box->setLookAndFeel (&calloutLook);
        // With no arrow, the explicit bounds put the box's top-left exactly on the anchor.
        box->setArrowSize (0.0f);
        box->setBounds (anchor.x, anchor.y, anchorWidth, height);
        // The content learns the anchor and width, which the folding test expects the box to keep
        // when the row count changes its height.
        content->setAnchor (anchor, anchorWidth);
        ASSERT_TRUE (pumpUntil ([this] { return content != nullptr && content->isShowing(); }));

        // The box places itself around its target area while it settles; the editor puts it back, and so do we.
        pumpMessages (30);
        box->setBounds (anchor.x, anchor.y, anchorWidth, height);
    }

    /** The middle of a visible row, in the content's coordinates. */
    juce::Point<int> rowCentre (int row)
    {
        // The viewport's scroll offset is subtracted, so the point still lands on the row after
        // the list has scrolled.
        const auto top = content->getList().getViewport()->getViewPositionY();
        // x = 120 is well inside the 424-wide list; for row 2 with no scrolling, y = listInset + 2
        // * rowHeight + 14, a point inside that row.
        return { 120, PresetCalloutContent::listInset + row * PresetCalloutContent::rowHeight - top + 14 };
    }

    // Index of the first visible row with this label, or -1; presets in a folded folder are not
    // visible rows, and headers carry their folder name in upper case, so rowOf ("FACTORY") finds
    // the header.
    int rowOf (const juce::String& label)
    {
        const auto& rows = content->getVisibleRows();

        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].label == label || (rows[i].label.isEmpty() && label.isEmpty()))
                return (int) i;

        return -1;
    }

    // Index of the first visible row of the given type, or -1 when none is visible.
    int rowOfType (PresetEntryType type)
    {
        const auto& rows = content->getVisibleRows();

        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].type == type)
                return (int) i;

        return -1;
    }

    // Ten rows: the Factory header and Preset 1 to 3, the User header with Vox 1 (the live preset)
    // and Vox 2, then separator, save and delete.
    static std::vector<PresetEntry> smallList()
    {
        std::vector<PresetEntry> rows;
        addFolder (rows, "Factory", 3);
        addFolder (rows, "User", 2, 1, "Vox ");
        addActionRows (rows);
        return rows;
    }

    const juce::Point<int> anchor { 172, 55 };
    const int anchorWidth = 424;
    juce::Component window;
    ZolDialog::TransparentCalloutLaf calloutLook;
    WindowDriver driver;
    PresetCalloutContent::FolderState folders;
    juce::StringArray log;
    // Both pointers go null when the box deletes itself, which is how the tests see that it
    // closed.
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::Component::SafePointer<PresetCalloutContent> content;
};
} // namespace

TEST_F (CalloutWindow, ClickingAPresetHandsItToTheEditorThenCloses)
{
    open (smallList());

    // Row 2 is Factory's second preset, so its reference is "Factory/Preset 2".
    driver.click (*content, rowCentre (rowOf ("Preset 2")));

    EXPECT_EQ (log, juce::StringArray ("chosen Factory/Preset 2", "close"));
    // The box deletes itself after the close callback, and the list it owns goes with it.
    EXPECT_TRUE (pumpUntil ([this] { return box == nullptr && content == nullptr; }));
}

TEST_F (CalloutWindow, TheActionRowsCallTheirCallbackAndClose)
{
    struct ActionCase
    {
        const char* name;
        PresetEntryType row;
        bool canDelete;
        juce::StringArray expected;
        bool closes;
    };

    // With delete not allowed, the delete row only closes; the separator calls nothing and leaves
    // the box open.
    const ActionCase cases[] = {
        { "save", PresetEntryType::saveAction, false, { "save", "close" }, true },
        { "delete", PresetEntryType::deleteAction, true, { "delete", "close" }, true },
        { "delete not allowed", PresetEntryType::deleteAction, false, { "close" }, true },
        { "separator", PresetEntryType::separator, true, {}, false },
        { "current preset", PresetEntryType::preset, true, {}, true }, // checked below
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log.clear();
        // Each case starts with an empty log and a fresh box, because every case ends with its box
        // gone.
        open (smallList(), c.canDelete);
        // Vox 1 is the live preset row in smallList.
        const auto row = c.row == PresetEntryType::preset ? rowOf ("Vox 1") : rowOfType (c.row);

        driver.click (*content, rowCentre (row));

        if (c.row == PresetEntryType::preset) // the live preset is already selected: it still loads and closes
            EXPECT_EQ (log, juce::StringArray ("chosen User/Vox 1", "close"));
        else
            EXPECT_EQ (log, c.expected);

        if (c.closes)
        {
            EXPECT_TRUE (pumpUntil ([this] { return box == nullptr; }));
        }
        else
        {
            // After 50 rounds of messages the box must still exist, which shows the separator
            // click asked for no close.
            pumpMessages (50); // a row that closes the box posts its deletion at once
            EXPECT_NE (box.getComponent(), nullptr);
            // The box is closed by hand so the next case opens into an empty window.
            box->dismiss();
            EXPECT_TRUE (pumpUntil ([this] { return box == nullptr; }));
        }
    }
}

TEST_F (CalloutWindow, AHeaderClickFoldsItsFolderAndTheCalloutFollowsTheRows)
{
    // 2 headers + 16 presets + 3 action rows is 21 rows, and the list still opens only 400 high.
    std::vector<PresetEntry> rows;
    addFolder (rows, "Factory", 12);
    addFolder (rows, "User", 4);
    addActionRows (rows);
    open (rows);
    ASSERT_EQ (box->getBounds(), juce::Rectangle<int> (172, 55, 424, 400));

    driver.click (*content, rowCentre (rowOf ("FACTORY")));
    // With Factory folded, 9 rows remain (two headers, four User presets and three action rows): 9
    // * 28 + 8 = 260 high, still at the anchor.
    const juce::Rectangle<int> folded (172, 55, 424, 9 * 28 + 8);
    EXPECT_TRUE (pumpUntil ([&] { return box != nullptr && box->getBounds() == folded; }));

    // A header click calls none of the callbacks and leaves the box open.
    EXPECT_TRUE (log.isEmpty());
    ASSERT_NE (box.getComponent(), nullptr);
    // The shared FolderState now records Factory as folded, so a later list would open it folded
    // too.
    EXPECT_FALSE (folders["Factory"]);
    EXPECT_EQ (content->getNumRows(), 9);
    EXPECT_EQ (box->getBounds(), folded);
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 424, 9 * 28 + 8));

    // A second click on the same header unfolds it, and the box returns to its 400-high bounds.
    driver.click (*content, rowCentre (rowOf ("FACTORY")));
    const juce::Rectangle<int> unfolded (172, 55, 424, 400);
    EXPECT_TRUE (pumpUntil ([&] { return box != nullptr && box->getBounds() == unfolded; }));

    EXPECT_TRUE (folders["Factory"]);
    ASSERT_NE (box.getComponent(), nullptr);
    EXPECT_EQ (box->getBounds(), unfolded);
}

TEST_F (CalloutWindow, TheHoverRowFollowsTheMouseAndClearsWhenItLeaves)
{
    open (smallList());
    auto& list = content->getList();

    // Rows 1 and 2 of smallList are presets, so the hover row follows the mouse from one to the
    // next.
    driver.moveTo (*content, rowCentre (1));
    EXPECT_EQ (list.getHoverRow(), 1);
    driver.moveTo (*content, rowCentre (2));
    EXPECT_EQ (list.getHoverRow(), 2);

    // Moving onto the window outside the call-out must clear the hover row to -1.
    driver.moveTo (window, { 20, 400 }); // off the callout
    EXPECT_EQ (list.getHoverRow(), -1);
}

namespace
{
// Sixty empty rows, enough to scroll a list 392 pixels high.
struct ManyRows : juce::ListBoxModel
{
    int getNumRows() override { return 60; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
};
} // namespace

TEST_F (CalloutWindow, TheWheelScrollsTheHoverListAsFarAsAPlainList)
{
    ManyRows model;
    HoverListBox hoverList ("hover", &model);
    juce::ListBox plainList ("plain", &model);

    // Both lists get the same row height and the same size, so one wheel step should move both the
    // same distance.
    for (auto* list : { static_cast<juce::ListBox*> (&hoverList), &plainList })
    {
        list->setRowHeight (PresetCalloutContent::rowHeight);
        window.addAndMakeVisible (*list);
    }

    hoverList.setBounds (10, 10, 300, 392);
    plainList.setBounds (400, 10, 300, 392);

    // The same downward wheel step, at the same point in each list.
    driver.wheel (hoverList, { 100, 100 }, -0.25f);
    driver.wheel (plainList, { 100, 100 }, -0.25f);
    // Scroll bars tell their viewports asynchronously.
    EXPECT_TRUE (pumpUntil ([&] { return plainList.getViewport()->getViewPositionY() > 0; }));
    // Once the plain list has moved, the hover list must sit at the very same scroll position.
    EXPECT_EQ (hoverList.getViewport()->getViewPositionY(), plainList.getViewport()->getViewPositionY());
}
