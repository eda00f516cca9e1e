#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One factory preset the plug-in ships: its embedded file name and where it lives below the preset root. */
struct ShippedPresetEntry
{
    juce::String resourceFileName;
    juce::String relativePath;
};

/** What an install did not manage; all zero and false before it starts. */
struct ShippedPresetReport
{
    int missingResources = 0;
    int failedWrites = 0;
    int failedDeletes = 0;
    int refusedWrites = 0; // files whose folder is really the user folder, or outside the preset root: left alone
    bool manifestWritten = false;
};

/** The factory-preset installer, on the presets the plug-in embeds. Runs on the thread that constructs the plug-in. */
namespace FactoryPresets
{
/** The manifest of what the installer manages, kept in the preset root. */
inline constexpr const char* manifestFileName = ".Zolvex-shipped-presets-v1.txt";

/** Writes an embedded file to target (unless it exists and overwrite is false). A link as target is replaced by the
    file, never written through. True when target then holds exactly the embedded bytes' count, or was left alone. */
bool writeResourceToFile (const juce::String& resourceFileName, const juce::File& target, bool overwrite);

/** Writes every embedded preset into factoryFolder once per process: "Default.zol" always, the others only when
    missing. Nothing when factoryFolder is really userFolder (or inside it), or lies outside its parent. */
void exportEmbeddedPresetFiles (const juce::File& factoryFolder, const juce::File& userFolder);

/** The twenty factory presets, in their fixed order. */
std::vector<ShippedPresetEntry> makeShippedPresetList();

/** Brings the factory files below presetRoot to the embedded state, deletes files an earlier version shipped and
    no longer does, and rewrites the manifest. Deletes nothing and keeps the manifest when anything failed. Links
    where its files belong are replaced, never written through; a folder that really is the user folder, or lies
    outside the preset root, gets nothing written and counts as refused. */
ShippedPresetReport installShippedPresets (const juce::File& presetRoot,
                                           const std::vector<ShippedPresetEntry>& entries);

/** Trimmed, "\" as "/", no leading "/", no doubled "/". */
juce::String normaliseRelativePath (const juce::String& path);

/** A path the installer may write or delete: below a folder, no "." or ".." segment, no ":", not under "User/". */
bool isManagedPath (const juce::String& normalisedPath);
} // namespace FactoryPresets
