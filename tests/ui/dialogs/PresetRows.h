#pragma once

#include "ui/dialogs/PresetEntry.h"

#include <vector>

namespace lumo::test
{
/** Rows of a preset list, written the way the editor fills them. */
inline PresetEntry headerRow (const juce::String& folder)
{
    return { PresetEntryType::folderHeader, folder, folder.toUpperCase(), false, false };
}

inline PresetEntry presetRow (const juce::String& reference, bool isCurrent = false)
{
    return { PresetEntryType::preset,
             reference,
             reference.fromLastOccurrenceOf ("/", false, false),
             isCurrent,
             ! reference.startsWithIgnoreCase ("User/") };
}

/** The separator, "Save Preset" and "Delete Current Preset" that end every list. */
inline void addActionRows (std::vector<PresetEntry>& rows)
{
    rows.push_back ({ PresetEntryType::separator, {}, {}, false, false });
    rows.push_back ({ PresetEntryType::saveAction, {}, {}, false, false });
    rows.push_back ({ PresetEntryType::deleteAction, {}, {}, false, false });
}

/** A folder header followed by `count` presets named <folder>/<stem>1, <stem>2, ...; `current` (1-based, 0 for
    none) is the live preset. */
inline void addFolder (std::vector<PresetEntry>& rows,
                       const juce::String& folder,
                       int count,
                       int current = 0,
                       const juce::String& stem = "Preset ")
{
    rows.push_back (headerRow (folder));

    for (int i = 1; i <= count; ++i)
        rows.push_back (presetRow (folder + "/" + stem + juce::String (i), i == current));
}
} // namespace lumo::test
