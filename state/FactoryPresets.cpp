#include "state/FactoryPresets.h"

#include "resources/EmbeddedResources.h"
#include "state/AtomicFileWrite.h"
#include "state/BoundedFileRead.h"
#include "state/FolderHandle.h"
#include "state/InstallerFolders.h"
#include "state/PresetNames.h"
#include "state/XmlTextCheck.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

/** Replaces the file name in one of the installer's opened folders, a link as that name included, with the data: the
    installer's files are its own, and a link put in their place must not carry a shipped preset into a file the link
    points at. */
bool writeOwnFileIn (const FolderHandle& folder, const juce::String& name, const void* data, size_t size)
{
    return data != nullptr && size > 0 && replaceFileIn (folder, name, data, size) == AtomicWriteStatus::ok;
}

/** The file name in folder is itself a regular file holding exactly data: a link to one is not the installer's. */
bool holdsExactly (const FolderHandle& folder, const juce::String& name, const void* data, size_t size)
{
    juce::MemoryBlock contents;
    return readRegularFileAt (folder.get(), name.toRawUTF8(), size, contents, false) && contents.getSize() == size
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
juce::StringArray readManifestLines (const FolderHandle& root)
{
    juce::StringArray lines;
    juce::MemoryBlock bytes;
    if (! readRegularFileAt (root.get(), manifestFileName, maxManifestBytes, bytes)
        || ! XmlTextCheck::isValidUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()))
        return lines;

    lines.addLines (bytes.toString()); // CR, LF and CRLF alike
    lines.strings.removeIf (
        [] (const juce::String& line) { return line.getNumBytesAsUTF8() > (size_t) maxManifestLineBytes; });
    return lines;
}

/** A shipped entry's path split into the folder below the root and the file's name; false for a path with no
    folder or no name. */
bool splitManagedPath (const juce::String& rel, juce::String& folder, juce::String& name)
{
    folder = rel.upToLastOccurrenceOf ("/", false, false);
    name = rel.fromLastOccurrenceOf ("/", false, false);
    return folder.isNotEmpty() && name.isNotEmpty() && name != "." && name != "..";
}

/** What writes that died before their rename left beside the manifest and the shipped presets; only in the folders
    the installer opened as its own, wherever a link leads. */
void removeStaleTemporariesBeside (const std::vector<ShippedPresetEntry>& entries, InstallerFolders& folders)
{
    removeStaleTemporaries (folders.getRoot());

    std::set<FolderIdentity> cleaned { folders.getRoot().identity() };
    for (const auto& entry : entries)
    {
        const auto rel = normaliseRelativePath (entry.relativePath);
        juce::String folderPath, name;
        if (! isManagedPath (rel) || ! splitManagedPath (rel, folderPath, name))
            continue;

        if (const auto* folder = folders.ownFolder (folderPath); folder != nullptr)
            if (cleaned.insert (folder->identity()).second)
                removeStaleTemporaries (*folder);
    }
}

bool ensureWritableFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return false;
    return folder.isDirectory() && folder.hasWriteAccess();
}

/** writeResourceToFile for the file fileName in an opened folder. Checked, synced and renamed into place: a full disk
    leaves no empty or short preset behind. */
bool writeResourceIn (const FolderHandle& folder,
                      const juce::String& resourceFileName,
                      const juce::String& fileName,
                      bool overwrite)
{
    struct stat existing = {};
    if (! overwrite && ::fstatat (folder.get(), fileName.toRawUTF8(), &existing, 0) == 0 && S_ISREG (existing.st_mode))
        return true;

    int size = 0;
    const auto* data = EmbeddedResources::getNamedResource (
        EmbeddedResources::resourceNameForFile (resourceFileName).toRawUTF8(), size);
    return data != nullptr && size > 0 && writeOwnFileIn (folder, fileName, data, (size_t) size);
}
} // namespace

bool writeResourceToFile (const juce::String& resourceFileName, const juce::File& target, bool overwrite)
{
    if (! overwrite && target.existsAsFile())
        return true;

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;
    if (! (target.exists() ? target.hasWriteAccess() : parent.hasWriteAccess()))
        return false;

    const auto folder = FolderHandle::open (parent);
    return folder.isOpen() && writeResourceIn (folder, resourceFileName, target.getFileName(), overwrite);
}

void exportEmbeddedPresetFiles (const juce::File& factoryFolder, const juce::File& userFolder)
{
    auto expected = 0;
    if (! embeddedPresetsExported.compare_exchange_strong (expected, 1))
        return;

    if (factoryFolder.getFullPathName().isEmpty() || ! factoryFolder.getParentDirectory().createDirectory().wasOk())
        return;
    if (userFolder.getFullPathName().isNotEmpty())
        (void) userFolder.createDirectory();

    // A factory folder that is really the user's (or lies outside the preset root) gets nothing written; the one
    // opened here is the one written to, whatever its name leads to meanwhile.
    InstallerFolders folders (factoryFolder.getParentDirectory(), userFolder);
    const auto* factory = folders.ownFolder (factoryFolder.getFileName());
    if (factory == nullptr)
        return;

    juce::StringArray names;
    for (int i = 0; i < EmbeddedResources::getNumNamedResources(); ++i)
    {
        const juce::String original (juce::CharPointer_UTF8 (EmbeddedResources::getOriginalFilename (i)));
        if (! original.endsWithIgnoreCase (".zol"))
            continue;

        const auto fileName =
            original.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
        if (fileName.isNotEmpty() && fileName != "." && fileName != "..")
            names.addIfNotAlreadyThere (fileName);
    }
    names.sort (false);

    for (const auto& name : names)
        (void) writeResourceIn (*factory, name, name, name == "Default.zol");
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
    const auto trimmed = PresetNames::trimmed (path); // as every other reference is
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

    // The root is opened once, and every folder below it once, from it: all that follows is written, read and
    // deleted through those handles. Which real folders they are decides what is the installer's own, so no link,
    // put there before the start or during it, can lead a write or a deletion to a user's file or out of the root.
    InstallerFolders folders (presetRoot, presetRoot.getChildFile ("User"));
    if (! folders.getRoot().isOpen() || ! folders.getRoot().isWritable())
    {
        report.failedWrites = 1;
        return report;
    }
    if (! folders.isRootOwn())
    {
        ++report.refusedWrites;
        return report;
    }

    const auto& root = folders.getRoot();
    const auto oldLines = readManifestLines (root);
    removeStaleTemporariesBeside (entries, folders);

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

        juce::String folderPath, name;
        if (! splitManagedPath (rel, folderPath, name))
        {
            ++report.failedWrites;
            continue;
        }

        // A folder that is really the user's, or lies outside the preset root, is left as it is.
        auto refusal = InstallerFolders::Refusal::none;
        const auto* folder = folders.ownFolder (folderPath, &refusal);
        if (folder == nullptr)
        {
            ++(refusal == InstallerFolders::Refusal::notOwn ? report.refusedWrites : report.failedWrites);
            continue;
        }

        if (holdsExactly (*folder, name, data, (size_t) size))
            continue;

        if (! writeOwnFileIn (*folder, name, data, (size_t) size)
            || ! holdsExactly (*folder, name, data, (size_t) size))
            ++report.failedWrites;
    }

    // A partly failed install deletes nothing and keeps the old manifest, so the next run can still clean up.
    if (report.missingResources > 0 || report.failedWrites > 0 || report.refusedWrites > 0)
        return report;

    // Whatever an old manifest says, only files directly in the installer's own factory folder are its to delete:
    // a user's presets never are, and no link leads a deletion out of the installer's folders.
    const auto* factory = folders.ownFolder (factoryFolderName);
    const auto retiredLines = factory != nullptr ? oldLines : juce::StringArray();
    std::set<juce::String> seen;
    for (const auto& line : retiredLines)
    {
        const auto rel = normaliseRelativePath (line);
        const auto name = retiredFactoryFileName (rel);
        if (name.isEmpty() || shipped.contains (rel) || ! seen.insert (name).second)
            continue;

        // Only a regular file can be one the installer wrote (it replaces any link with its own file): a link there
        // is someone else's, and is neither deleted nor followed. One that went meanwhile is gone as it should be.
        if (factory->holdsRegularFile (name.toRawUTF8()) && ::unlinkat (factory->get(), name.toRawUTF8(), 0) != 0
            && errno != ENOENT)
            ++report.failedDeletes;
    }

    if (report.failedDeletes > 0)
        return report;

    shipped.sortNatural();
    auto text = shipped.joinIntoString ("\n");
    if (shipped.size() > 0)
        text << "\n";

    report.manifestWritten = writeOwnFileIn (root, manifestFileName, text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (! report.manifestWritten)
        report.failedWrites = 1;
    return report;
}
} // namespace FactoryPresets
