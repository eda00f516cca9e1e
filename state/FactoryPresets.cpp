#include "state/FactoryPresets.h"

#include "resources/EmbeddedResources.h"
#include "state/AtomicFileWrite.h"
#include "state/BoundedFileRead.h"
#include "state/InstallerFolders.h"
#include "state/PresetNames.h"
#include "state/XmlTextCheck.h"

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>

namespace FactoryPresets
{
namespace
{
constexpr const char* shippedPresetNames[] = {
    "808 Texture.zol",
    "Acoustic Guitar Juice.zol",
    "Crunchy Mess.zol",
    "Default.zol",
    "Exciting Mix Bus.zol",
    "Huge Drum Rooms.zol",
    "I Like It Hot.zol",
    "Kick Attack.zol",
    "Loop Destroyer.zol",
    "Loop Enhancer 1.zol",
    "Loop Enhancer 2.zol",
    "Master Touch.zol",
    "Overheads Smoother.zol",
    "Perfect Voice Leveler.zol",
    "RockNRoll Vox.zol",
    "Smooth.zol",
    "Snare Top.zol",
    "Sticky.zol",
    "The One.zol",
    "Vocal Push.zol",
};

// Set before the first export and never cleared: later instances in the same process skip the export even when
// the first one failed; the installer that follows still brings the folder up to date.
std::atomic<int> embeddedPresetsExported { 0 };

// Twenty lines of about thirty bytes; like a state, a manifest is never near a megabyte.
constexpr size_t maxManifestBytes = 1024 * 1024;

// No path on this system is longer (PATH_MAX); a longer line names nothing we could have written.
constexpr int maxManifestLineBytes = 4096;

// Every preset ever shipped lies directly in this folder of the preset root.
constexpr const char* factoryFolderName = "Factory";

bool isRegularFileItself (const juce::File& file)
{
    struct stat info = {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** Replaces target, a link as its name included, with the data: the installer's files are its own, and a link put
    in their place must not carry a shipped preset into a file the link points at. */
bool writeOwnFile (const juce::File& target, const void* data, size_t size)
{
    return data != nullptr && size > 0 && replaceOwnFileAtomically (target, data, size) == AtomicWriteStatus::ok;
}

bool fileHoldsExactly (const juce::File& file, const void* data, size_t size)
{
    juce::MemoryBlock contents;
    return readRegularFile (file, size, contents) && contents.getSize() == size
           && std::memcmp (contents.getData(), data, size) == 0;
}

/** The resource a shipped entry names, looked up as the table gives it, then by its original file name. */
const char* findShippedResource (const juce::String& resourceFileName, int& size)
{
    if (const auto* data = EmbeddedResources::getNamedResource (resourceFileName.toRawUTF8(), size);
        data != nullptr && size > 0)
        return data;

    for (int i = 0; i < EmbeddedResources::getNumNamedResources(); ++i)
        if (resourceFileName == EmbeddedResources::getOriginalFilename (i))
            if (const auto* data =
                    EmbeddedResources::getNamedResource (EmbeddedResources::getNamedResourceIdentifier (i), size);
                data != nullptr && size > 0)
                return data;

    size = 0;
    return nullptr;
}

/** The file name an old manifest line gives in the factory folder; empty for any other line (a deeper path, another
    folder, anything the installer never wrote), which is then dropped without a look at the disk. */
juce::String retiredFactoryFileName (const juce::String& normalisedLine)
{
    const auto prefix = juce::String (factoryFolderName) + "/";
    if (! normalisedLine.startsWith (prefix) || ! isManagedPath (normalisedLine))
        return {};

    const auto name = normalisedLine.substring (prefix.length());
    return name.containsChar ('/') || name == "." || name == ".." ? juce::String() : name;
}

/** The old manifest's lines; none when it is not a regular file of readable UTF-8 within its bound, so a manifest
    that cannot be read deletes nothing. */
juce::StringArray readManifestLines (const juce::File& manifest)
{
    juce::StringArray lines;
    juce::MemoryBlock bytes;
    if (! readRegularFile (manifest, maxManifestBytes, bytes)
        || ! XmlTextCheck::isValidUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()))
        return lines;

    lines.addLines (bytes.toString()); // CR, LF and CRLF alike
    lines.strings.removeIf (
        [] (const juce::String& line) { return line.getNumBytesAsUTF8() > (size_t) maxManifestLineBytes; });
    return lines;
}

/** What writes that died before their rename left beside the manifest and the shipped presets; only in folders that
    really lie in the preset root, wherever a link leads. */
void removeStaleTemporariesBeside (const juce::File& presetRoot,
                                   const std::vector<ShippedPresetEntry>& entries,
                                   InstallerFolders& installerFolders)
{
    juce::Array<juce::File> folders { installerFolders.getRealRoot() };
    for (const auto& entry : entries)
    {
        const auto rel = normaliseRelativePath (entry.relativePath);
        const auto target = PresetNames::childFileWithin (presetRoot, rel);
        if (isManagedPath (rel) && target.isAChildOf (presetRoot))
            folders.addIfNotAlreadyThere (installerFolders.realFolderOf (target.getParentDirectory()));
    }

    for (const auto& folder : folders)
        if (installerFolders.liesInRoot (folder))
            removeStaleTemporaries (folder);
}

bool ensureWritableFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    return folder.isDirectory() && folder.hasWriteAccess();
}
} // namespace

bool writeResourceToFile (const juce::String& resourceFileName, const juce::File& target, bool overwrite)
{
    if (! overwrite && target.existsAsFile())
        return true;

    int size = 0;
    const auto* data = EmbeddedResources::getNamedResource (
        EmbeddedResources::resourceNameForFile (resourceFileName).toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return false;

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;
    if (! (target.exists() ? target.hasWriteAccess() : parent.hasWriteAccess()))
        return false;

    // Checked, synced and renamed into place: a full disk leaves no empty or short preset behind.
    return writeOwnFile (target, data, (size_t) size);
}

void exportEmbeddedPresetFiles (const juce::File& factoryFolder, const juce::File& userFolder)
{
    auto expected = 0;
    if (! embeddedPresetsExported.compare_exchange_strong (expected, 1))
        return;

    if (factoryFolder.getFullPathName().isEmpty())
        return;
    if (! factoryFolder.isDirectory() && ! factoryFolder.createDirectory().wasOk())
        return;
    if (userFolder.getFullPathName().isNotEmpty())
        (void) userFolder.createDirectory();

    // A factory folder that is really the user's (or lies outside the preset root) gets nothing written.
    InstallerFolders folders (factoryFolder.getParentDirectory(), userFolder);
    const auto realFactory = folders.realFolderOf (factoryFolder);
    if (! folders.isOwn (realFactory))
        return;

    juce::StringArray names;
    for (int i = 0; i < EmbeddedResources::getNumNamedResources(); ++i)
    {
        const juce::String original (juce::CharPointer_UTF8 (EmbeddedResources::getOriginalFilename (i)));
        if (! original.endsWithIgnoreCase (".zol"))
            continue;

        const auto fileName =
            original.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        if (fileName.isNotEmpty())
            names.addIfNotAlreadyThere (fileName);
    }
    names.sort (false);

    for (const auto& name : names)
        (void) writeResourceToFile (name, PresetNames::childFileWithin (realFactory, name), name == "Default.zol");
}

std::vector<ShippedPresetEntry> makeShippedPresetList()
{
    std::vector<ShippedPresetEntry> entries;
    for (const auto* name : shippedPresetNames)
        entries.push_back ({ name, juce::String (factoryFolderName) + "/" + name });
    return entries;
}

juce::String normaliseRelativePath (const juce::String& path)
{
    // one pass over the bytes, linear however long the line: neither slash is ever part of a longer UTF-8 sequence
    const auto trimmed = path.trim();
    const auto* text = trimmed.toRawUTF8();
    std::string result;
    result.reserve (trimmed.getNumBytesAsUTF8());

    for (auto* p = text; *p != 0; ++p)
    {
        const auto c = *p == '\\' ? '/' : *p;
        if (c == '/' && (result.empty() || result.back() == '/'))
            continue; // a leading "/", or one more in a run of them
        result += c;
    }
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

bool isManagedPath (const juce::String& normalisedPath)
{
    const auto& p = normalisedPath;
    if (p.isEmpty() || ! p.containsChar ('/') || p.endsWithChar ('/') || p.contains ("..") || p.containsChar (':')
        || p.startsWithIgnoreCase ("User/"))
        return false;

    // "./User/x.zol" would otherwise pass the prefix test and name a user's file.
    return ! juce::StringArray::fromTokens (p, "/", {}).contains (".");
}

ShippedPresetReport installShippedPresets (const juce::File& presetRoot, const std::vector<ShippedPresetEntry>& entries)
{
    ShippedPresetReport report;
    if (presetRoot.getFullPathName().isEmpty() || ! ensureWritableFolder (presetRoot))
    {
        report.failedWrites = 1;
        return report;
    }

    // Real paths are asked here, once: what each shipped file's folder and the factory folder really are decides
    // what is the installer's own, so no link can lead a write or a deletion to a user's file or out of the root.
    InstallerFolders folders (presetRoot, presetRoot.getChildFile ("User"));
    if (! folders.isRootOwn())
    {
        ++report.refusedWrites;
        return report;
    }

    const auto manifest = folders.getRealRoot().getChildFile (manifestFileName);
    const auto oldLines = readManifestLines (manifest);
    removeStaleTemporariesBeside (presetRoot, entries, folders);

    juce::StringArray shipped;
    for (const auto& entry : entries)
    {
        const auto rel = normaliseRelativePath (entry.relativePath);
        if (! isManagedPath (rel))
        {
            ++report.failedWrites;
            continue;
        }
        shipped.addIfNotAlreadyThere (rel);

        int size = 0;
        const auto* data = findShippedResource (entry.resourceFileName, size);
        if (data == nullptr)
        {
            ++report.missingResources;
            continue;
        }

        const auto named = PresetNames::childFileWithin (presetRoot, rel);
        if (! named.isAChildOf (presetRoot))
        {
            ++report.failedWrites;
            continue;
        }

        // A folder that is really the user's, or lies outside the preset root, is left as it is.
        const auto target = folders.ownFileFor (named);
        if (target == juce::File())
        {
            ++report.refusedWrites;
            continue;
        }

        if (isRegularFileItself (target) && fileHoldsExactly (target, data, (size_t) size))
            continue;

        if (! writeOwnFile (target, data, (size_t) size) || ! fileHoldsExactly (target, data, (size_t) size))
            ++report.failedWrites;
    }

    // A partly failed install deletes nothing and keeps the old manifest, so the next run can still clean up.
    if (report.missingResources > 0 || report.failedWrites > 0 || report.refusedWrites > 0)
        return report;

    // Whatever an old manifest says, only files directly in the real factory folder are the installer's to delete:
    // a user's presets never are, and no link leads a deletion out of the installer's folders.
    const auto realFactory = folders.realFolderOf (presetRoot.getChildFile (factoryFolderName));
    const auto retiredLines = folders.isOwn (realFactory) ? oldLines : juce::StringArray();
    std::set<juce::String> seen;
    for (const auto& line : retiredLines)
    {
        const auto rel = normaliseRelativePath (line);
        const auto name = retiredFactoryFileName (rel);
        if (name.isEmpty() || shipped.contains (rel) || ! seen.insert (name).second)
            continue;

        // Only a regular file can be one the installer wrote (it replaces any link with its own file): a link there
        // is someone else's, and is neither deleted nor followed.
        const auto target = PresetNames::childFileWithin (realFactory, name);
        if (isRegularFileItself (target) && ! target.deleteFile())
            ++report.failedDeletes;
    }

    if (report.failedDeletes > 0)
        return report;

    shipped.sortNatural();
    auto text = shipped.joinIntoString ("\n");
    if (shipped.size() > 0)
        text << "\n";

    report.manifestWritten = writeOwnFile (manifest, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (! report.manifestWritten)
        report.failedWrites = 1;
    return report;
}
} // namespace FactoryPresets
