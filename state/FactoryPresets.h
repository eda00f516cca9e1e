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
    bool manifestWritten = false;
};

/** The embedded resources and the factory-preset installer. Runs on the thread that constructs the plug-in. */
namespace FactoryPresets
{
/** The manifest of what the installer manages, kept in the preset root. */
inline constexpr const char* manifestFileName = ".Zolvex-shipped-presets-v1.txt";

/** The embedded data for an identifier such as "Default_zol", or null with size 0. */
const char* getNamedResource (const char* identifierUtf8, int& sizeInBytes);

/** Identifiers and the file names they were made from, in the same order. */
int getNumNamedResources();
const char* getNamedResourceIdentifier (int index);
const char* getOriginalFilename (int index);

/** The identifier the resource generator gives a file name: letters and digits kept, everything else "_", and a
    leading "_" before a digit ("808 Texture.zol" gives "_808_Texture_zol"). */
juce::String resourceNameForFile (const juce::String& fileName);

/** Writes an embedded file to target (unless it exists and overwrite is false). True when target then holds
    exactly the embedded bytes' count, or was left alone. */
bool writeResourceToFile (const juce::String& resourceFileName, const juce::File& target, bool overwrite);

/** Writes every embedded preset into factoryFolder once per process: "Default.zol" always, the others only when
    missing. */
void exportEmbeddedPresetFiles (const juce::File& factoryFolder, const juce::File& userFolder);

/** The twenty factory presets, in their fixed order. */
std::vector<ShippedPresetEntry> makeShippedPresetList();

/** Brings the factory files below presetRoot to the embedded state, deletes files an earlier version shipped and
    no longer does, and rewrites the manifest. Deletes nothing and keeps the manifest when anything failed. */
ShippedPresetReport installShippedPresets (const juce::File& presetRoot,
                                           const std::vector<ShippedPresetEntry>& entries);

/** Trimmed, "\" as "/", no leading "/", no doubled "/". */
juce::String normaliseRelativePath (const juce::String& path);

/** A path the installer may write or delete: below a folder, no "." or ".." segment, no ":", not under "User/". */
bool isManagedPath (const juce::String& normalisedPath);
} // namespace FactoryPresets
