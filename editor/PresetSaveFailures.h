#pragma once

#include <juce_core/juce_core.h>

/** What the window tells the user when a preset save fails: a dialog title and text for each failure code of the
    preset store. The store's own message is meant for logs, not for people. */
struct PresetSaveFailure
{
    juce::String title;
    juce::String text;

    /** The dialog for a non-zero save result code; an unknown code gets a bare "Save Failed". */
    static PresetSaveFailure forCode (int code);
};
