/*
 * Checks PresetCalloutRows::build and countVisible on hand-made lists of references, with no
 * window. itemsFor turns references into PresetListItems, and PresetListing::groupPresetsByFolder
 * groups them by folder. build turns the groups into rows, and describe flattens each row into one
 * string, so a whole list compares with a single EXPECT_EQ. The cases cover folder and preset
 * order, folder names that differ only in letter case, the current mark, an empty list, the note
 * for a cut scan, and row counts with folded folders.
 */
#include "editor/PresetCalloutRows.h"

#include "editor/PresetListing.h"

#include <gtest/gtest.h>

namespace
{
// Passes each reference as both of the item's first two fields. The factory flag comes from
// PresetListing::isFactoryPresetReference, not from the folder's name.
std::vector<PresetListItem> itemsFor (std::initializer_list<const char*> references)
{
    std::vector<PresetListItem> items;
    for (const auto* reference : references)
        items.push_back ({ reference, reference, PresetListing::isFactoryPresetReference (reference) });
    return items;
}

/** A row as one line: the type's letter, then what it shows; a current preset is marked with "*", a factory one
    with "f". */
juce::String describe (const PresetEntry& row)
{
    switch (row.type)
    {
        case PresetEntryType::folderHeader:
            return "H " + row.label + " [" + row.reference + "]";
        case PresetEntryType::preset:
            return "P " + row.label + " [" + row.reference + "]" + (row.isCurrent ? " *" : "")
                   + (row.isFactory ? " f" : "");
        case PresetEntryType::separator:
            return "---";
        case PresetEntryType::saveAction:
            return "save";
        case PresetEntryType::deleteAction:
            return "delete";
        case PresetEntryType::note:
            return "note: " + row.label;
    }
    // Reached only for a type value outside the cases above.
    return {};
}

juce::StringArray describe (const std::vector<PresetEntry>& rows)
{
    juce::StringArray lines;
    for (const auto& row : rows)
        lines.add (describe (row));
    return lines;
}
} // namespace

TEST (PresetCalloutRows, FoldersWithFactoryFirstThenTheActions)
{
    const auto list = itemsFor ({ "Factory/B",
                                  "Factory/a10",
                                  "Factory/a9",
                                  "Factory/Default",
                                  "User/Drums/Kick",
                                  "User/Vox",
                                  "Drums/Snare",
                                  "Loose" });

    // "Loose" has no folder and gets no row. Kick stays under User though its reference passes
    // through Drums.
    const auto rows = PresetCalloutRows::build (PresetListing::groupPresetsByFolder (list), "User/Drums/Kick");

    // Factory comes first, then Drums before User. Within a folder Default leads, then a9, a10 and
    // B: digits compare by value and letter case is ignored. Drums/Snare carries "f" because
    // isFactoryPresetReference accepts it.
    EXPECT_EQ (describe (rows),
               juce::StringArray ({ "H Factory [Factory]",
                                    "P Default [Factory/Default] f",
                                    "P a9 [Factory/a9] f",
                                    "P a10 [Factory/a10] f",
                                    "P B [Factory/B] f",
                                    "H Drums [Drums]",
                                    "P Snare [Drums/Snare] f",
                                    "H User [User]",
                                    "P Kick [User/Drums/Kick] *",
                                    "P Vox [User/Vox]",
                                    "---",
                                    "save",
                                    "delete" }));
}

TEST (PresetCalloutRows, FoldersWhoseNamesDifferInLetterCaseShowTheirOwnNames)
{
    const auto rows = describe (PresetCalloutRows::build (
        PresetListing::groupPresetsByFolder (itemsFor ({ "USER/A", "User/B", "user/C" })), {}));

    // Names equal but for their letter case may come in any order; each header is followed by its own preset.
    const std::pair<const char*, const char*> groups[] = { { "H USER [USER]", "P A [USER/A]" },
                                                           { "H User [User]", "P B [User/B]" },
                                                           { "H user [user]", "P C [user/C]" } };
    for (const auto& [header, preset] : groups)
    {
        // A missing header gives -1 and stops this case before rows[row + 1] is read.
        const auto row = rows.indexOf (header);
        ASSERT_GE (row, 0) << header;
        EXPECT_EQ (rows[row + 1], preset);
    }
}

TEST (PresetCalloutRows, OnlyAnExactReferenceIsCurrent)
{
    const auto groups = PresetListing::groupPresetsByFolder (itemsFor ({ "User/Vox", "User/vox2" }));
    // Each string differs from "User/Vox" in one way: letter case, a missing folder, nothing at
    // all, or a trailing space. None may mark a row.
    for (const auto* current : { "user/Vox", "Vox", "", "User/Vox " })
    {
        SCOPED_TRACE (current);
        for (const auto& row : PresetCalloutRows::build (groups, current))
            EXPECT_FALSE (row.isCurrent);
    }
}

TEST (PresetCalloutRows, AnEmptyListLeavesTheActionsAlone)
{
    const auto rows = PresetCalloutRows::build (PresetListing::groupPresetsByFolder ({}), "Factory/Default");
    EXPECT_EQ (describe (rows), juce::StringArray ({ "---", "save", "delete" }));
    // An empty map leaves all 3 rows counted.
    EXPECT_EQ (PresetCalloutRows::countVisible (rows, {}), 3);
}

TEST (PresetCalloutRows, ACutListSaysSoAfterTheLastPresetAndTheNoteAlwaysShows)
{
    const auto groups = PresetListing::groupPresetsByFolder (itemsFor ({ "Factory/A", "User/B" }));
    for (const auto cut : { PresetScanCut::tooDeep,
                            PresetScanCut::tooManyEntries,
                            PresetScanCut::tooManyFolders,
                            PresetScanCut::tooManyPresets })
    {
        const auto note = PresetCalloutRows::describeCut (cut);
        SCOPED_TRACE (note);
        EXPECT_TRUE (note.startsWith ("Not all presets listed: "));

        const auto rows = PresetCalloutRows::build (groups, {}, cut);
        juce::StringArray expected { "H Factory [Factory]", "P A [Factory/A] f", "H User [User]", "P B [User/B]" };
        expected.add ("note: " + note);
        expected.addArray ({ "---", "save", "delete" });
        EXPECT_EQ (describe (rows), expected);
        // Both folders folded leave 2 headers, the note and 3 actions: 6. The note is counted even
        // with every folder folded.
        EXPECT_EQ (PresetCalloutRows::countVisible (rows, { { "Factory", false }, { "User", false } }), 6);
    }

    // Without a cut, the description is empty and no note row is built.
    EXPECT_TRUE (PresetCalloutRows::describeCut (PresetScanCut::none).isEmpty());
    for (const auto& row : PresetCalloutRows::build (groups, {}, PresetScanCut::none))
        EXPECT_NE (row.type, PresetEntryType::note);
}

TEST (PresetCalloutRows, FoldedFoldersCountOnlyTheirHeader)
{
    const auto rows = PresetCalloutRows::build (
        PresetListing::groupPresetsByFolder (itemsFor ({ "Factory/A", "Factory/B", "Drums/C", "User/D", "User/E" })),
        {});

    struct Case
    {
        std::map<juce::String, bool> folders;
        int expected;
    };
    // Unfolded, the rows are 3 headers, 5 presets and 3 actions: 11. Folding Factory hides A and B
    // (9). Folding User hides D and E (9). Folding all three leaves 6.
    const Case cases[] = {
        { {}, 11 },                                                             // unknown folders count as expanded
        { { { "Factory", false } }, 9 },                                        // two presets hidden
        { { { "Factory", true }, { "User", false } }, 9 },                      // one folded, one explicitly open
        { { { "Factory", false }, { "Drums", false }, { "User", false } }, 6 }, // headers and actions only
        { { { "factory", false } }, 11 },                                       // keys are case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetCalloutRows::countVisible (rows, c.folders), c.expected);
}
