#pragma once

#include <juce_core/juce_core.h>

/** The kind of a row of the preset list. */
enum class PresetEntryType : int
{
    folderHeader = 0,
    preset = 1,
    separator = 2,
    saveAction = 3,
    deleteAction = 4,
    note = 5 // a line about the list itself, shown in a muted colour: never chosen, never lit
};

/** One row of the preset list, as the editor builds it. */
struct PresetEntry
{
    PresetEntryType type = PresetEntryType::preset;
    juce::String reference; // handed to the chosen-preset callback; a header's folder key
    juce::String label;     // what the row shows
    bool isCurrent = false; // the live slot's preset: ticked, on a dark background
    bool isFactory = false; // set by the editor; the list does not read it

    /** A header's key in the folder map: its reference, or its label when the reference is empty. */
    juce::String folderKey() const { return reference.isNotEmpty() ? reference : label; }
};
