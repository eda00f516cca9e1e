#pragma once

#include "editor/PresetListItem.h"
#include "ui/dialogs/PresetEntry.h"

#include <map>
#include <vector>

/** The rows of the preset callout, built from the editor's grouped preset list. Message thread. */
namespace PresetCalloutRows
{
/** Per folder ("Factory" first) a header showing the folder's own name ("user" and "USER" are two folders) and its
    presets, the live preset marked current; then a separator, "Save Preset" and "Delete Current Preset". Presets lying
    directly in the preset root have no folder and are not shown here; stepping reaches them. A scan that was cut short
    says so in a note after the last preset. */
std::vector<PresetEntry>
build (const PresetGroups& groups, const juce::String& currentReference, PresetScanCut cut = PresetScanCut::none);

/** What the list's note says about a cut scan; empty when nothing was cut. */
juce::String describeCut (PresetScanCut cut);

/** How many rows the callout shows at first: the presets of a folded folder do not count. A folder missing from the
    map counts as expanded. */
int countVisible (const std::vector<PresetEntry>& rows, const std::map<juce::String, bool>& folderExpanded);
} // namespace PresetCalloutRows
