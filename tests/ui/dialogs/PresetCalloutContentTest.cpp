/*
 * Checks the preset callout's list built from PresetEntry rows made by the helpers in
 * PresetRows.h. The tests cover its height, which rows show under folded folders, and where the
 * view scrolls when a folder is toggled. Folding is kept in a FolderState map of folder keys to
 * open flags. When the caller passes one, it is filled and read across openings of the content.
 * Snapshots render the callout on a plain background for a user preset and for a factory preset.
 */
#include "ui/dialogs/PresetCalloutContent.h"

#include "tests/support/Snapshots.h"
#include "tests/ui/dialogs/PresetRows.h"

#include <gtest/gtest.h>

namespace
{
using namespace lumo::test;
using ZolDialog::PresetCalloutContent;

struct PresetCallout : ::testing::Test
{
    // Only the rows, the delete permission and the folder map vary. The other constructor
    // arguments are null.
    std::unique_ptr<PresetCalloutContent> makeContent (std::vector<PresetEntry> rows,
                                                       PresetCalloutContent::FolderState* folders = nullptr,
                                                       bool canDelete = true)
    {
        return std::make_unique<PresetCalloutContent> (
            std::move (rows), nullptr, nullptr, nullptr, canDelete, folders, nullptr);
    }

    // Folded folders' rows are absent from the visible rows, so the labels show exactly what the
    // list displays, in order.
    static juce::StringArray labelsOf (const PresetCalloutContent& content)
    {
        juce::StringArray labels;

        for (const auto& row : content.getVisibleRows())
            labels.add (row.label);

        return labels;
    }

    // The scroll offset in pixels, where rows are 28 high.
    static int viewTop (PresetCalloutContent& content) { return content.getList().getViewport()->getViewPositionY(); }

    static int indexOfLabel (const PresetCalloutContent& content, const juce::String& label)
    {
        return labelsOf (content).indexOf (label);
    }

    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace

TEST_F (PresetCallout, HeightFollowsTheRowsShownFromThreeUpToFourteen)
{
    // The height is 28 per row plus 8, kept between 84 and 400. For example 3 rows give 92, 10
    // give 288, 1 or 2 give 84, and 15 or more give 400.
    const std::pair<int, int> cases[] = { { 1, 84 },   { 2, 84 },   { 3, 92 },  { 10, 288 },
                                          { 14, 400 }, { 15, 400 }, { 40, 400 } };

    for (const auto& [rows, height] : cases)
    {
        SCOPED_TRACE (testing::Message() << rows << " rows");
        std::vector<PresetEntry> entries;

        for (int i = 0; i < rows; ++i)
            entries.push_back (presetRow ("Factory/P" + juce::String (i)));

        const auto content = makeContent (entries);
        EXPECT_EQ (content->getHeight(), height);
        EXPECT_EQ (content->getNumRows(), rows);
    }
}

TEST_F (PresetCallout, FoldedFoldersShowOnlyTheirHeaderAndLooseRowsAlwaysShow)
{
    std::vector<PresetEntry> rows { presetRow ("Loose") }; // before any header
    addFolder (rows, "Factory", 3);
    addFolder (rows, "User", 2);
    addActionRows (rows);
    PresetCalloutContent::FolderState folders { { "Factory", false } };

    const auto content = makeContent (rows, &folders);

    // Headers show upper-cased. The three action rows have empty labels.
    EXPECT_EQ (labelsOf (*content),
               juce::StringArray ({ "Loose", "FACTORY", "USER", "Preset 1", "Preset 2", "", "", "" }));
    // A folder missing from the map is added as open, as User is here.
    EXPECT_EQ (folders, (PresetCalloutContent::FolderState { { "Factory", false }, { "User", true } }));
}

TEST_F (PresetCallout, AHeaderWithoutReferenceIsKeyedByItsLabel)
{
    std::vector<PresetEntry> rows { { PresetEntryType::folderHeader, {}, "Drums", false, false } };
    rows.push_back (presetRow ("User/Drums/Kick"));
    PresetCalloutContent::FolderState folders;
    const auto content = makeContent (rows, &folders);

    // The folder gets the key "Drums" and starts open.
    EXPECT_TRUE (folders.count ("Drums") == 1 && folders["Drums"]);

    content->toggleFolder (content->getVisibleRows()[0]);
    EXPECT_FALSE (folders["Drums"]);
    // Folded, the folder leaves only its header.
    EXPECT_EQ (content->getNumRows(), 1);
}

TEST_F (PresetCallout, FoldingKeepsTheHeaderAndUnfoldingBringsItToTheTop)
{
    std::vector<PresetEntry> rows;
    addFolder (rows, "Factory", 12);
    addFolder (rows, "User", 8, 5, "Vox ");
    addFolder (rows, "Zed", 12);
    addActionRows (rows);
    PresetCalloutContent::FolderState folders;
    auto content = makeContent (rows, &folders);
    content->setSize (424, 400);

    // The current preset starts selected, one row below the top of the view.
    const auto currentRow = indexOfLabel (*content, "Vox 5");
    EXPECT_EQ (content->getList().getSelectedRow(), currentRow);
    // The view's top sits one row above the selected row, at 28 pixels per row.
    EXPECT_EQ (viewTop (*content), (currentRow - 1) * 28);

    const auto header = content->getVisibleRows()[(size_t) indexOfLabel (*content, "USER")];
    content->toggleFolder (header);

    EXPECT_FALSE (folders["User"]);
    EXPECT_EQ (indexOfLabel (*content, "Vox 5"), -1);
    // USER follows the FACTORY header and its 12 rows, so it stays at index 13 when folded.
    EXPECT_EQ (indexOfLabel (*content, "USER"), 13);
    // Folding scrolls so that the header is at the top of the view, and it clears the selection.
    EXPECT_EQ (viewTop (*content), 13 * 28);
    EXPECT_EQ (content->getList().getNumSelectedRows(), 0);

    content->getList().getViewport()->setViewPosition (0, 0);
    // Even after the view was scrolled back to 0, unfolding puts the header at the top again.
    content->toggleFolder (header);

    EXPECT_TRUE (folders["User"]);
    EXPECT_EQ (indexOfLabel (*content, "Vox 5"), currentRow);
    EXPECT_EQ (viewTop (*content), 13 * 28);
    EXPECT_EQ (content->getList().getNumSelectedRows(), 0);
}

TEST_F (PresetCallout, TheFolderMapOutlivesTheContentAcrossOpenings)
{
    std::vector<PresetEntry> rows;
    addFolder (rows, "Factory", 4);
    addFolder (rows, "User", 4);
    addActionRows (rows);
    PresetCalloutContent::FolderState folders;

    {
        auto first = makeContent (rows, &folders);
        first->toggleFolder (first->getVisibleRows()[0]); // fold Factory
    }

    // The second content reads the fold from the map. That leaves two headers, User's 4 rows and 3
    // action rows, 9 in all.
    auto second = makeContent (rows, &folders);
    EXPECT_EQ (labelsOf (*second).indexOf ("FACTORY"), 0);
    EXPECT_EQ (labelsOf (*second).indexOf ("USER"), 1);
    EXPECT_EQ (second->getNumRows(), 9);

    // Without a map of the editor's the content keeps its own: every folder starts open.
    EXPECT_EQ (makeContent (rows)->getNumRows(), 13);
}

TEST_F (PresetCallout, SnapshotWithAFewFolders)
{
    // A user preset live (delete allowed), then a factory preset live (delete shown disabled).
    for (const juce::String current : { "User/Vox Lead", "Factory/a10" })
    {
        std::vector<PresetEntry> rows;
        rows.push_back (headerRow ("Factory"));

        for (const auto* name : { "Default", "a9", "a10", "Bass Glue", "Drum Bus Smash" })
            rows.push_back (presetRow (juce::String ("Factory/") + name));

        addFolder (rows, "Drums", 3, 0, "Kick ");
        rows.push_back (headerRow ("User"));
        rows.push_back (presetRow ("User/Vox Lead"));
        rows.push_back (presetRow ("User/A very long preset name that does not fit the row at all"));
        addActionRows (rows);

        for (auto& row : rows)
            row.isCurrent = row.type == PresetEntryType::preset && row.reference == current;

        PresetCalloutContent::FolderState folders { { "Drums", false } };
        const auto canDelete = current.startsWith ("User/");
        auto content = makeContent (rows, &folders, canDelete);
        content->setSize (424, content->getHeight());

        // The image is the 424-wide callout plus a 20 pixel border on every side, and the origin
        // shift below draws it inside that border.
        juce::Image image (juce::Image::ARGB, 464, content->getHeight() + 40, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff20262b));
            g.setOrigin (20, 20);
            content->paintEntireComponent (g, false);
        }

        EXPECT_TRUE (lumo::test::saveSnapshot (image, canDelete ? "preset-callout" : "preset-callout-factory-current"));
    }
}
