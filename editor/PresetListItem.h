#pragma once

#include "state/PresetFileIdentity.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** One preset of the editor's list: its reference ("Factory/Default", "User/Drums/Kick"), the text shown for it,
    whether it is a factory preset, and which file in which folder the scan found for it. */
struct PresetListItem
{
    juce::String reference;
    juce::String label;
    bool isFactory = false;
    PresetFileIdentity identity = {};
};

/** Why a scan of the preset folders listed less than lies below them. When several bounds cut one scan, the one
    further down this list is reported: it is the one that ended the scan. */
enum class PresetScanCut
{
    none,
    tooDeep,        // folders nested deeper than the bound were not entered
    tooManyEntries, // the scan stopped reading folders after the bound of entries
    tooManyFolders, // the scan stopped entering folders after the bound
    tooManyPresets  // the scan stopped listing after the bound of presets
};

/** The editor's list grouped by first folder (label = the name after the last '/'); presets without a folder part
    are loose. */
struct PresetGroups
{
    std::map<juce::String, std::vector<PresetListItem>> folders;
    std::vector<PresetListItem> looseItems;
};
