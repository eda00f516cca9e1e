#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Where the factory installer may write and delete, judged by real paths: a link may lead elsewhere, but only what
    really lies inside the real preset root, and not at or in the real user folder, is the installer's own. Real paths
    are asked once per folder for the object's life, which is one start. Any thread but the audio thread. */
class InstallerFolders
{
public:
    InstallerFolders (const juce::File& presetRoot, const juce::File& userFolder);

    /** The real preset root; an empty File when it cannot be resolved. */
    const juce::File& getRealRoot() const noexcept { return realRoot; }

    /** The real path of folder, every link on the way resolved; a part that does not exist yet is taken as named, as
        the write that creates it will. Empty when a link on the way dangles or loops. Asked once per folder. */
    juce::File realFolderOf (const juce::File& folder);

    /** The real path lies inside the real preset root, and neither is nor lies inside the real user folder. */
    bool isOwn (const juce::File& realPath) const;

    /** Where the installer writes file: its real folder joined with its name (a link as that name is then replaced,
        not written through). Empty when that folder is not the installer's own. */
    juce::File ownFileFor (const juce::File& file);

    /** The real root may hold the installer's manifest: it is not the user folder nor inside it. */
    bool isRootOwn() const;

    /** The real path is the real preset root or lies inside it: where the installer may tidy up its temporaries. */
    bool liesInRoot (const juce::File& realPath) const;

private:
    juce::File realRoot, realUser;
    std::vector<std::pair<juce::File, juce::File>> resolved; // a folder as named, and its real path

    JUCE_DECLARE_NON_COPYABLE (InstallerFolders)
};
