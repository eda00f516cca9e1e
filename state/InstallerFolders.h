#pragma once

#include "state/FolderHandle.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

/** The folders the factory installer may write and delete in, opened once per start and acted on only through those
    handles: a folder exchanged for a link after it was opened and checked changes nothing about where the installer
    writes. Its own folders are those that really lie inside the preset root, and neither are nor lie inside the user
    folder; each real folder is known by its device and inode, never by its path. Any thread but the audio thread. */
class InstallerFolders
{
public:
    /** Opens the preset root (links on the way followed: a whole configuration may live on another disk) and notes
        which real folder the user folder is. */
    InstallerFolders (const juce::File& presetRoot, const juce::File& userFolder);

    /** The root is open, and neither is the user folder nor lies inside it: it may hold the installer's manifest. */
    bool isRootOwn() const noexcept { return rootOwn; }

    /** The opened preset root; not open when it could not be opened. */
    const FolderHandle& getRoot() const noexcept { return root; }

    /** Why a folder is not the installer's to write in. */
    enum class Refusal
    {
        none,
        notOwn,     // it is or lies in the user folder, or a link on the way dangles or leads out of the root
        unavailable // it cannot be opened or created (a file stands where it belongs, say)
    };

    /** The installer's own folder at relativeFolder ("Factory", names joined by '/'), opened from the root one name
        at a time and created where missing; a link on the way is followed only to a folder that really lies inside
        the root. Null when it is not the installer's own or cannot be opened, and refusal (when given) says which.
        Asked once per folder. */
    const FolderHandle* ownFolder (const juce::String& relativeFolder, Refusal* refusal = nullptr);

private:
    struct Opened
    {
        juce::String relativeFolder;
        FolderHandle folder;
        Refusal refusal = Refusal::none;
    };

    FolderHandle openOwnFolder (const juce::String& relativeFolder, Refusal& refusal) const;
    bool liesInRootOutsideUser (const FolderHandle& folder) const;

    FolderHandle root;
    FolderIdentity user; // unknown when there is no user folder
    bool rootOwn = false;
    std::vector<std::unique_ptr<Opened>> opened;

    JUCE_DECLARE_NON_COPYABLE (InstallerFolders)
};
