#include "state/PresetManager.h"

#include "engine/DecimalNumber.h"
#include "engine/ParameterIds.h"
#include "state/AbSlots.h"
#include "state/AtomicFileWrite.h"
#include "state/FactoryPresets.h"
#include "state/PresetFileRead.h"
#include "state/PresetNames.h"
#include "state/RealPath.h"

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier isStateAProperty { "isStateA" };

constexpr const char* presetExtension = ".zol";
constexpr size_t presetTextReserveBytes = 4096; // a preset file is about 1.5 KB

PresetSaveResult failure (PresetSaveResult::Code code, const char* message)
{
    return PresetSaveResult::failure (code, message);
}

/** The folder that holds our maker's folder: none when the user's home is unknown, missing or the filesystem
    root, so that nothing is ever created there. */
juce::File findApplicationDataFolder()
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    if (home.getFullPathName().isEmpty() || home.isRoot() || ! home.isDirectory())
        return {};

    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (appData.getFullPathName().isEmpty() || appData.isRoot())
        return {};
    return appData;
}

/** The folder a file below root lies in, opened from root one name at a time. Links on the way are followed, so a
    link the user made among the preset folders leads where it always led; what the handle holds is then checked by
    its identity where a list said which folder it should be. */
FolderHandle openFolderOf (const juce::File& file, const juce::File& root)
{
    const auto parent = file.getParentDirectory();
    if (! liesInside (parent, root))
        return {};

    auto folder = FolderHandle::open (root);
    const auto below = parent.getFullPathName().substring (root.getFullPathName().length());
    for (const auto& name : juce::StringArray::fromTokens (below, "/", {}))
        if (name.isNotEmpty() && folder.isOpen())
            folder = folder.openChild (name.toRawUTF8(), FolderHandle::Links::follow);
    return folder;
}

/** What is called name in the open folder is a regular file, or a link to one. */
bool namesAFile (const FolderHandle& folder, const char* name)
{
    struct stat info = {};
    return ::fstatat (folder.get(), name, &info, 0) == 0 && S_ISREG (info.st_mode);
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& productFolderName)
    : apvts (stateToUse), productName (productFolderName)
{
    const auto base = findApplicationDataFolder();
    if (base == juce::File())
        return; // no folders at all rather than folders at the filesystem root; saves then report a folder error

    presetRoot = base.getChildFile ("Zolvex").getChildFile (productName).getChildFile ("Presets");
    factoryFolder = presetRoot.getChildFile ("Factory");
    userFolder = presetRoot.getChildFile ("User");

    (void) presetRoot.createDirectory();
    (void) factoryFolder.createDirectory();
    (void) userFolder.createDirectory();

    exportEmbeddedPresets();
    (void) FactoryPresets::installShippedPresets (presetRoot, FactoryPresets::makeShippedPresetList());
}

void PresetManager::exportEmbeddedPresets()
{
    if (presetRoot != juce::File())
        FactoryPresets::exportEmbeddedPresetFiles (factoryFolder, userFolder);
}

juce::File PresetManager::resolvePresetFile (const juce::String& reference) const
{
    if (presetRoot == juce::File())
        return {};

    const auto r = PresetNames::referencePath (reference);
    if (r.isEmpty())
        return {};

    // The spellings a reference may name its file by, the most literal first. The preset list names "Kick.zol" as
    // "Kick", and a file with another spelling of the suffix ("Kick.ZOL") by its whole name; a reference given with
    // the suffix in any case also finds our own spelling. Folder names are case-sensitive here.
    juce::StringArray spellings { r + presetExtension };
    if (r.endsWithIgnoreCase (presetExtension))
    {
        spellings.add (r);
        spellings.add (PresetNames::withoutPresetExtension (r) + presetExtension);
    }

    // A bare name is a user preset; one lying directly in the preset root is listed by the window too.
    const auto isBareName = ! r.containsChar ('/');
    const auto folders =
        isBareName ? juce::Array<juce::File> { userFolder, presetRoot } : juce::Array<juce::File> { presetRoot };

    const auto fileInside = [] (const juce::File& folder, const juce::String& relativePath) {
        const auto file = PresetNames::childFileWithin (folder, relativePath);
        return liesInside (file, folder) ? file : juce::File();
    };

    for (const auto& spelling : spellings)
        for (const auto& folder : folders)
            if (const auto file = fileInside (folder, spelling); file.existsAsFile())
                return file;

    // A bare name must exist; a reference with a folder names its file in our spelling whether or not it exists.
    return isBareName ? juce::File() : fileInside (presetRoot, spellings[spellings.size() - 1]);
}

juce::File PresetManager::presetFileForName (const juce::String& name) const
{
    const auto s = PresetNames::withoutPresetExtension (name);
    if (s.isEmpty() || s.containsChar ('/') || s.contains ("..") || s.containsChar (':'))
        return {};

    const auto file = PresetNames::childFileWithin (userFolder, s + presetExtension);
    return liesInside (file, userFolder) ? file : juce::File();
}

bool PresetManager::sanitisePresetName (const juce::String& name, juce::String& cleanName, juce::String& errorText)
{
    return PresetNames::sanitisePresetName (name, cleanName, errorText);
}

PresetSaveResult PresetManager::savePreset (const juce::String& name, juce::String& displayName)
{
    displayName = {};

    juce::String cleanName, errorText;
    if (! sanitisePresetName (name, cleanName, errorText))
        return PresetSaveResult::failure (PresetSaveResult::invalidName,
                                          errorText.isNotEmpty() ? errorText : "Preset name is invalid.");

    // The write's own answer says whether the bytes are in the folder it wrote into; a look by path now could reach
    // another folder.
    const auto result = writePresetFile (presetFileForName (cleanName));
    if (! result.wasOk())
        return result;

    displayName = "User/" + cleanName;
    return PresetSaveResult::success();
}

PresetSaveResult PresetManager::preparePresetTarget (const juce::File& target) const
{
    const auto folderError = failure (PresetSaveResult::presetFolderError, "Failed to create preset parent directory.");
    if (target == juce::File())
        return folderError; // an empty path has no parent that could be created

    // A preset that is a link is saved into the file it points at, so that file's folder is the one to check.
    const auto written = resolveWriteTarget (target);
    const auto parent = written.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return folderError;

    // The new contents arrive by a rename inside the folder, so the folder must be writable even when the file is;
    // a file the user made read-only is refused as well.
    if (! parent.hasWriteAccess() || (written.existsAsFile() && ! written.hasWriteAccess()))
        return failure (PresetSaveResult::noWriteAccess, "Write access denied for preset target.");

    return PresetSaveResult::success();
}

PresetSaveResult PresetManager::writePresetFile (const juce::File& target)
{
    const auto prepared = preparePresetTarget (target);
    if (! prepared.wasOk())
        return prepared;

    auto state = apvts.copyState(); // flushes the parameters into the tree and copies it under the tree's lock
    state.removeProperty (isStateAProperty, nullptr);

    const auto xml = state.createXml();
    if (xml == nullptr)
        return failure (PresetSaveResult::saveFailed, "Could not serialise preset state.");

    juce::MemoryOutputStream text (presetTextReserveBytes);
    xml->writeTo (text);

    AtomicWriteSeam writeSeam;
    writeSeam.beforeRename = seam.beforeRename;
    switch (replaceFileAtomically (target, text.getData(), text.getDataSize(), writeSeam))
    {
        case AtomicWriteStatus::ok:
            break;
        case AtomicWriteStatus::noFolder:
            return failure (PresetSaveResult::presetFolderError, "Failed to create preset parent directory.");
        case AtomicWriteStatus::noWriteAccess:
            return failure (PresetSaveResult::noWriteAccess, "Write access denied for preset target.");
        case AtomicWriteStatus::temporaryFailed:
            return failure (PresetSaveResult::temporaryFileError, "Failed to open temporary preset file.");
        case AtomicWriteStatus::writeFailed:
            return failure (PresetSaveResult::writeError, "Failed while writing temporary preset file.");
        case AtomicWriteStatus::commitFailed:
            return failure (PresetSaveResult::commitError, "Failed to replace preset target with temporary file.");
        case AtomicWriteStatus::goneAfterCommit:
            return failure (PresetSaveResult::commitError, "Preset file missing after commit.");
    }
    return PresetSaveResult::success();
}

bool PresetManager::loadPresetFile (const juce::File& file, BypassOnLoad bypass)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    const auto xml = readPresetXml (file);
    if (xml == nullptr)
        return false;

    // Another root is not one of our presets; making it the live tree would also change the tree's type, which slots
    // and saved states check.
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! tree.hasType (apvts.state.getType()))
        return false;

    tree.removeProperty (isStateAProperty, nullptr);

    const auto keptId = bypass == BypassOnLoad::keepLive ? juce::String (ParamIds::bypassOn) : juce::String();
    const auto applied = applyParamNodesKeeping (tree, keptId);
    if (applied.anyApplied || applied.keptFound)
        return true;

    // No value we know: the file's tree replaces the state, and every parameter without a PARAM child takes its
    // default. A kept parameter goes in with its live value, so replacing does not touch it.
    if (keptId.isNotEmpty())
        carryOverParamNode (apvts.copyState(), tree, keptId);
    settleParamValues (tree, apvts); // the tree state reads these values with JUCE's own reader otherwise
    apvts.replaceState (tree);
    return true;
}

void PresetManager::collectParamNodes (const juce::ValueTree& tree, juce::Array<juce::ValueTree>& nodes)
{
    if (tree.hasType (paramType))
        nodes.add (tree);
    for (const auto& child : tree)
        collectParamNodes (child, nodes);
}

bool PresetManager::applyParamNodes (const juce::ValueTree& tree)
{
    return applyParamNodesKeeping (tree, {}).anyApplied;
}

PresetManager::AppliedNodes PresetManager::applyParamNodesKeeping (const juce::ValueTree& tree,
                                                                   const juce::String& keptId)
{
    juce::Array<juce::ValueTree> nodes;
    collectParamNodes (tree, nodes);

    // A value set a moment ago may not be in the tree yet; without this a preset value equal to the tree's stale
    // copy would not reach the parameter.
    (void) apvts.copyState();

    AppliedNodes result;
    for (const auto& node : nodes)
    {
        const auto id = node[idProperty].toString().trim();
        auto* parameter = id.isNotEmpty() ? apvts.getParameter (id) : nullptr;
        if (parameter == nullptr)
            continue;

        const auto text = node[valueProperty].toString().trim();
        if (text.isEmpty())
            continue;

        if (id == keptId)
        {
            result.keptFound = true;
            continue;
        }

        // anything but a number read whole ("nan", "inf", an exponent beyond any double) or one beyond float: the
        // parameter takes its default
        auto stored = 0.0;
        auto value = parameter->convertFrom0to1 (parameter->getDefaultValue());
        if (parseStoredNumber (text, stored) && std::abs (stored) <= (double) std::numeric_limits<float>::max())
            value = (float) stored;

        apvts.getParameterAsValue (id).setValue ((double) value);
        result.anyApplied = true;
    }
    return result;
}

bool PresetManager::deleteUserPreset (const juce::String& reference)
{
    return deletePreset (reference, nullptr) == DeleteResult::deleted;
}

bool PresetManager::namesUserPreset (const juce::String& reference) const
{
    return isUserFile (resolvePresetFile (reference));
}

bool PresetManager::isUserFile (const juce::File& file) const
{
    return liesInside (file, userFolder) && ! liesInside (file, factoryFolder);
}

PresetManager::DeleteResult PresetManager::deleteListedPreset (const juce::String& reference,
                                                               const PresetFileIdentity& listed)
{
    return listed.isKnown() ? deletePreset (reference, &listed) : DeleteResult::refused;
}

PresetManager::DeleteResult PresetManager::deletePreset (const juce::String& reference,
                                                         const PresetFileIdentity* listed)
{
    const auto file = reference.isNotEmpty() ? resolvePresetFile (reference) : juce::File();
    if (! isUserFile (file))
        return DeleteResult::refused;

    // From here on the folder is this handle: a name on the way that changes now changes nothing about where the
    // file is looked at and removed.
    const auto folder = openFolderOf (file, presetRoot);
    if (! folder.isOpen())
        return DeleteResult::refused;
    if (listed != nullptr && folder.identity() != listed->folder)
        return DeleteResult::changedOnDisk;

    const auto name = file.getFileName().toStdString();
    const auto found = PresetFileIdentity::of (folder, name.c_str());
    if (! found.isKnown())
        return DeleteResult::refused;
    if (listed != nullptr && found.file != listed->file)
        return DeleteResult::changedOnDisk;
    if (! namesAFile (folder, name.c_str()))
        return DeleteResult::refused;

    if (seam.beforeRemoval)
        seam.beforeRemoval();

    // A preset that is a link goes as the link, as it always did: what it points at is not ours to remove.
    return ::unlinkat (folder.get(), name.c_str(), 0) == 0 ? DeleteResult::deleted : DeleteResult::refused;
}
