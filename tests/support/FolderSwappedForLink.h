#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace lumo::test
{
/** Puts a link to elsewhere in a folder's place at the moment swap() is called, as a sync tool or another program may
    at any moment, and puts the folder back when it ends. The folder itself lives on under another name meanwhile:
    whatever still holds it open keeps working in it. */
class FolderSwappedForLink
{
public:
    FolderSwappedForLink (const juce::File& folderToSwap, const juce::File& linkTarget)
        : folder (folderToSwap), aside (folderToSwap.getSiblingFile (folderToSwap.getFileName() + ".aside")),
          target (linkTarget)
    {
    }

    ~FolderSwappedForLink()
    {
        if (swapped)
        {
            EXPECT_TRUE (folder.deleteFile()); // the link alone
            EXPECT_TRUE (aside.moveFileTo (folder));
        }
    }

    void swap()
    {
        swapped = folder.moveFileTo (aside) && target.createSymbolicLink (folder, false);
        EXPECT_TRUE (swapped) << folder.getFullPathName();
    }

    /** Where the folder's own files are, also while the link stands in its place. */
    juce::File realFolder() const { return swapped ? aside : folder; }

private:
    const juce::File folder, aside, target;
    bool swapped = false;

    JUCE_DECLARE_NON_COPYABLE (FolderSwappedForLink)
};
} // namespace lumo::test
