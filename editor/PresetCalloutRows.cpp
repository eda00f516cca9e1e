/*
 * Turns the grouped preset list into the flat rows the callout draws, and counts how many of those
 * rows show while folders are folded. build walks the folders in PresetListing's order, adding a
 * header and then that folder's presets. After all folders come an optional note on why the scan
 * was cut, then the separator, save and delete rows. countVisible walks the same vector and
 * carries the expanded state of the latest header over the preset rows that follow it.
 */
#include "editor/PresetCalloutRows.h"

#include "editor/PresetListing.h"

namespace
{
// Only avoids early reallocation; a longer list still fits.
constexpr size_t reservedRows = 256; // room for a large collection without regrowing
} // namespace

namespace PresetCalloutRows
{
juce::String describeCut (PresetScanCut cut)
{
    switch (cut)
    {
        case PresetScanCut::none:
            return {};
        case PresetScanCut::tooDeep:
            return "Not all presets listed: folders nest too deep";
        case PresetScanCut::tooManyEntries:
            return "Not all presets listed: too many files";
        case PresetScanCut::tooManyFolders:
            return "Not all presets listed: too many folders";
        case PresetScanCut::tooManyPresets:
            return "Not all presets listed: too many presets";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::vector<PresetEntry> build (const PresetGroups& groups, const juce::String& currentReference, PresetScanCut cut)
{
    std::vector<PresetEntry> rows;
    rows.reserve (reservedRows);

    for (const auto& folder : PresetListing::orderedFolderNames (groups))
    {
        rows.push_back ({ PresetEntryType::folderHeader, folder, folder, false, false });

        // at() expects every name from orderedFolderNames to be a key in groups.folders.
        for (const auto& item : groups.folders.at (folder))
            rows.push_back ({ PresetEntryType::preset,
                              item.reference,
                              item.label,
                              item.reference == currentReference,
                              PresetListing::isFactoryPresetReference (item.reference) });
    }

    if (cut != PresetScanCut::none)
        rows.push_back ({ PresetEntryType::note, {}, describeCut (cut), false, false });

    rows.push_back ({ PresetEntryType::separator, {}, {}, false, false });
    rows.push_back ({ PresetEntryType::saveAction, {}, {}, false, false });
    rows.push_back ({ PresetEntryType::deleteAction, {}, {}, false, false });
    return rows;
}

int countVisible (const std::vector<PresetEntry>& rows, const std::map<juce::String, bool>& folderExpanded)
{
    auto count = 0;
    // Preset rows before any header count as shown.
    auto expanded = true;

    for (const auto& row : rows)
    {
        if (row.type == PresetEntryType::folderHeader)
        {
            const auto found = folderExpanded.find (row.folderKey());
            // Example: header A folded, p1, p2, header B absent from the map, p3, separator counts
            // A, B, p3 and the separator, giving 4; non-preset rows always count.
            expanded = found == folderExpanded.end() || found->second;
            ++count;
        }
        else if (row.type != PresetEntryType::preset || expanded)
        {
            ++count;
        }
    }
    return count;
}
} // namespace PresetCalloutRows
