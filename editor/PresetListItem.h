#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** One preset of the editor's list: its reference ("Factory/Default", "User/Drums/Kick"), the text shown for it and
    whether it is a factory preset. */
struct PresetListItem
{
    juce::String reference;
    juce::String label;
    bool isFactory = false;
};

/** The editor's list grouped by first folder (label = the name after the last '/'); presets without a folder part
    are loose. */
struct PresetGroups
{
    std::map<juce::String, std::vector<PresetListItem>> folders;
    std::vector<PresetListItem> looseItems;
};
