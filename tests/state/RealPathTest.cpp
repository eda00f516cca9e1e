/*
 * Tests three path helpers against a temporary folder tree with symbolic links. isInsideRealFolder
 * must judge a file by where its links finally lead. realPathOf must resolve every link along a
 * path, and give an empty File when it cannot. liesInside must compare paths by whole folder names
 * only.
 */
#include "state/RealPath.h"

#include <gtest/gtest.h>

namespace
{
struct LinkedFolders // root/Inside/file.txt, root/Outside/file.txt and links between them
{
    LinkedFolders()
    {
        root.createDirectory();
        inside.createDirectory();
        outside.createDirectory();
        inside.getChildFile ("file.txt").replaceWithText ("x");
        outside.getChildFile ("file.txt").replaceWithText ("x");
        // Inside/LinkOut points at the Outside folder, so a path through it names Outside's file.
        outside.createSymbolicLink (inside.getChildFile ("LinkOut"), true);
        // Outside/LinkIn.txt points back at Inside/file.txt.
        inside.getChildFile ("file.txt").createSymbolicLink (outside.getChildFile ("LinkIn.txt"), true);
        // Inside/Dangling.txt points at gone.txt, which is never created.
        inside.getChildFile ("gone.txt").createSymbolicLink (inside.getChildFile ("Dangling.txt"), true);
    }
    // Removing the whole tree, links included, keeps each test independent of any earlier run.
    ~LinkedFolders() { root.deleteRecursively(); }

    // createTempFile only picks a fresh name; the constructor turns it into a folder before
    // anything goes inside it.
    juce::File root = juce::File::createTempFile ("realpath");
    juce::File inside = root.getChildFile ("Inside");
    juce::File outside = root.getChildFile ("Outside");
};
} // namespace

TEST (RealPath, JudgesAFileByWhereItsLinksLead)
{
    LinkedFolders folders;
    const struct
    {
        juce::String path;
        bool inside;
    } cases[] = {
        { "Inside/file.txt", true },
        { "Inside/LinkOut/file.txt", false }, // the path says inside, the file is outside
        { "Outside/LinkIn.txt", true },       // a link from outside to a file inside
        { "Inside/../Outside/file.txt", false },
        { "Inside/Dangling.txt", false }, // nowhere: never inside
        { "Inside/missing.txt", false },
        { "Inside", false }, // the folder itself is not inside itself
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // The case paths are relative to root, so they are joined to its full name here.
        const juce::File file (folders.root.getFullPathName() + "/" + c.path);
        EXPECT_EQ (isInsideRealFolder (file, folders.inside), c.inside);
    }
}

TEST (RealPath, ResolvesEveryLinkOnTheWay)
{
    LinkedFolders folders;
    EXPECT_EQ (realPathOf (folders.inside.getChildFile ("LinkOut").getChildFile ("file.txt")),
               realPathOf (folders.outside.getChildFile ("file.txt")));
    // A dangling link and an empty File both resolve to an empty File.
    EXPECT_EQ (realPathOf (folders.inside.getChildFile ("Dangling.txt")), juce::File());
    EXPECT_EQ (realPathOf (juce::File()), juce::File());
}

TEST (RealPath, APathLiesInsideAFolderOnlyBelowItsWholeName)
{
    const struct
    {
        const char *path, *folder;
        bool inside;
    } cases[] = {
        { "/a/b/c.zol", "/a/b", true }, { "/a/b/c/d.zol", "/a/b", true },
        { "/a/bc.zol", "/a/b", false }, // a sibling whose name begins the same
        { "/a/b", "/a/b", false },      // not inside itself
        { "/a", "/a/b", false },        { "/x.zol", "/", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (liesInside (juce::File (c.path), juce::File (c.folder)), c.inside) << c.path;

    // An empty File as the folder contains nothing.
    EXPECT_FALSE (liesInside (juce::File ("/a/b"), juce::File()));
}
