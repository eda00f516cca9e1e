#pragma once

#include "editor/PresetListItem.h"
#include "ui/dialogs/PresetEntry.h"

#include <map>
#include <vector>

/** The rows of the preset callout, built from the editor's grouped preset list. Message thread. */
namespace PresetCalloutRows
{
/** Per folder ("Factory" first) a header labelled in capitals and its presets, the live preset marked current; then a
    separator, "Save Preset" and "Delete Current Preset". Presets lying directly in the preset root have no folder and
    are not shown here; stepping reaches them. */
std::vector<PresetEntry> build (const PresetGroups& groups, const juce::String& currentReference);

/** How many rows the callout shows at first: the presets of a folded folder do not count. A folder missing from the
    map counts as expanded. */
int countVisible (const std::vector<PresetEntry>& rows, const std::map<juce::String, bool>& folderExpanded);
} // namespace PresetCalloutRows
