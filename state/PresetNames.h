#pragma once

#include <juce_core/juce_core.h>

/** Rules for preset names and the paths built from them. Pure functions, any thread. */
namespace PresetNames
{
/** What a user sees when a name cannot be a file name on every system we ship for. */
inline constexpr const char* invalidNameText =
    "That preset name is not valid on macOS/Windows. Remove reserved characters or trailing dots/spaces.";

/** Cleans a typed name into one that is a valid file name on Windows and macOS alike. On success cleanName holds
    it and errorText is empty; otherwise cleanName is empty and errorText says why. */
bool sanitisePresetName (const juce::String& name, juce::String& cleanName, juce::String& errorText);

/** The text trimmed, with a trailing ".zol" (any letter case) cut off and trimmed again. */
juce::String withoutPresetExtension (const juce::String& text);

/** folder's child at relativePath, read as relative even when it starts with "~" or "/" (which getChildFile would
    take as the user's home or the filesystem root); empty when folder is. Callers still check isAChildOf: ".."
    segments can climb out. */
juce::File childFileWithin (const juce::File& folder, const juce::String& relativePath);
} // namespace PresetNames
