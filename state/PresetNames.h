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

/** Whether c is white space at the ends of a name or a reference. One fixed set, the same under every locale: JUCE's
    trim asks the C library, whose answer changes with the process's locale, so one process could read a name two
    ways. The set is the white space of the C library's UTF-8 locales, the ones hosts run in: the ASCII white space,
    U+1680, U+2000 to U+200A but U+2007, U+2028, U+2029, U+205F and U+3000 (the no-break spaces are not in it). */
bool isEndSpace (juce::juce_wchar c) noexcept;

/** The text without such white space at its start and end. */
juce::String trimmed (const juce::String& text);

/** The text without such white space at its end. */
juce::String trimmedEnd (const juce::String& text);

/** The text trimmed, with a trailing ".zol" (any letter case) cut off and trimmed again. */
juce::String withoutPresetExtension (const juce::String& text);

/** folder's child at relativePath, read as relative even when it starts with "~" or "/" (which getChildFile would
    take as the user's home or the filesystem root); empty when folder is. Callers still check liesInside (in
    RealPath.h): ".." segments can climb out. */
juce::File childFileWithin (const juce::File& folder, const juce::String& relativePath);

/** A preset reference as a path below the preset root: trimmed, every backslash read as '/'. Empty when it is
    refused: not UTF-8, longer than any path, absolute (a leading '/'), with a ':' anywhere or a folder "..". A name
    that merely contains two dots ("Up..There") is a name. */
juce::String referencePath (const juce::String& reference);

/** The part of a preset file's name that a reference carries: the name without ".zol" in exactly that spelling. Any
    other spelling ("Kick.ZOL") stays part of the name, and the reference finds the file by it. */
juce::String referenceNameOf (const juce::String& fileName);

/** Whether the preset list shows a folder or file of this name (the bytes on disk): only when they are UTF-8 and
    the name, in a reference, reads back as itself, so that choosing it finds that very file. Left out are names in
    another encoding, names with a backslash (a reference reads it as a folder separator) or a ':' (refused), names
    with white space at either end (a reference is trimmed; for a preset file, of the name without ".zol"), and the
    preset files ".zol" (no name) and "...zol" (named ".."). Any thread. */
bool isListableName (const char* bytes);
} // namespace PresetNames
