#include "state/AtomicFileWrite.h"

#include "tests/support/FileFaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using lumo::test::fileNamesIn;

/** A folder of its own in the system's temporary folder, removed afterwards. */
class AtomicFileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { (void) folder.deleteRecursively(); }

    AtomicWriteStatus replace (const juce::File& file, const juce::String& text, const AtomicWriteSeam& seam = {})
    {
        return replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), seam);
    }

    juce::File folder = juce::File::createTempFile ("lumo-atomic");
    juce::File target = folder.getChildFile ("Smooth.zol");
};
} // namespace

TEST_F (AtomicFileWriteTest, AWriteKilledBeforeItsRenameLeavesTheOldFileAndNoOtherPresetFile)
{
    ASSERT_TRUE (target.replaceWithText ("old"));

    ASSERT_TRUE (lumo::test::killWriteBeforeRename (target, "new contents"));

    EXPECT_EQ (target.loadFileAsString(), "old");
    const auto names = fileNamesIn (folder);
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (", ");
    for (const auto& name : names)
        if (name != target.getFileName())
        {
            EXPECT_FALSE (name.endsWithIgnoreCase (".zol")) << name; // never taken for a preset
            EXPECT_TRUE (isAtomicWriteTemporaryName (name)) << name;
        }

    removeStaleTemporaries (folder);
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ("Smooth.zol"));
}

TEST_F (AtomicFileWriteTest, AFullDeviceKeepsTheOldFileOrNoneAndSaysSo)
{
    const juce::String contents = juce::String::repeatedString ("0123456789", 300); // 3000 bytes
    for (const auto existed : { true, false })
        for (const size_t capacity : { (size_t) 0, (size_t) 1000, (size_t) 2999 })
        {
            SCOPED_TRACE (juce::String (existed ? "over a file, " : "new file, ") + juce::String ((int) capacity));
            (void) target.deleteFile();
            if (existed)
            {
                ASSERT_TRUE (target.replaceWithText ("old"));
            }

            AtomicWriteSeam seam;
            seam.deviceCapacity = capacity;
            EXPECT_EQ (replace (target, contents, seam), AtomicWriteStatus::writeFailed);

            EXPECT_EQ (target.existsAsFile(), existed);
            if (existed)
            {
                EXPECT_EQ (target.loadFileAsString(), "old");
            }
            EXPECT_EQ (fileNamesIn (folder), existed ? juce::StringArray ("Smooth.zol") : juce::StringArray());
        }

    EXPECT_EQ (replace (target, contents), AtomicWriteStatus::ok);
    EXPECT_EQ (target.loadFileAsString(), contents);
}

TEST_F (AtomicFileWriteTest, AWriteInProgressKeepsItsTemporaryFile)
{
    AtomicWriteSeam seam;
    juce::StringArray namesDuringWrite;
    seam.beforeRename = [&] {
        removeStaleTemporaries (folder); // another instance scanning while this one writes
        namesDuringWrite = fileNamesIn (folder);
    };

    EXPECT_EQ (replace (target, "new", seam), AtomicWriteStatus::ok);
    EXPECT_EQ (namesDuringWrite.size(), 1);
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ("Smooth.zol"));
}

TEST_F (AtomicFileWriteTest, StaleTemporaryRemovalTouchesNothingElse)
{
    const char* names[] = {
        ".Smooth.zol.lumo-tmp",          ".Smooth.zol.1234567.lumo-tmp",      "Smooth.zol.0badf00d.lumo-tmp",
        ".Smooth.zol.0BADF00D.lumo-tmp", ".Smooth.zol.0badf00d.lumo-tmp.zol", "notes.txt"
    };
    for (const auto* name : names)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("keep"));
    ASSERT_TRUE (folder.getChildFile (".Sub.zol.0badf00d.lumo-tmp").createDirectory().wasOk()); // a folder

    removeStaleTemporaries (folder);
    EXPECT_EQ (fileNamesIn (folder).size(), 7);
}

TEST_F (AtomicFileWriteTest, ALinkIsWrittenThroughAndStays)
{
    const auto elsewhere = folder.getChildFile ("Elsewhere/Real.zol");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (elsewhere.replaceWithText ("old"));
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (replace (target, "new"), AtomicWriteStatus::ok);

    EXPECT_TRUE (target.isSymbolicLink());
    EXPECT_EQ (elsewhere.loadFileAsString(), "new");
    EXPECT_EQ (fileNamesIn (elsewhere.getParentDirectory()), juce::StringArray ("Real.zol"));
}

TEST_F (AtomicFileWriteTest, ALinkToAnythingButARegularFileIsReplacedItself)
{
    // A pipe stands in for a device here: a write through the link would put a plain file in its place.
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto subfolder = folder.getChildFile ("Sub");
    ASSERT_TRUE (subfolder.createDirectory().wasOk());

    for (const auto& pointee : { pipe, subfolder, folder.getChildFile ("missing.zol") })
    {
        SCOPED_TRACE (pointee.getFileName());
        (void) ::unlink (target.getFullPathName().toRawUTF8());
        ASSERT_EQ (::symlink (pointee.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);

        EXPECT_EQ (replace (target, "new"), AtomicWriteStatus::ok);

        EXPECT_FALSE (target.isSymbolicLink());
        EXPECT_EQ (target.loadFileAsString(), "new");
    }

    struct stat info = {};
    ASSERT_EQ (::lstat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_TRUE (subfolder.isDirectory());
    EXPECT_FALSE (folder.getChildFile ("missing.zol").exists());
}

TEST_F (AtomicFileWriteTest, NamesAtTheFileSystemsLimitAreWritten)
{
    // 251 bytes of two-byte characters and ".zol": 255, the most a name may have.
    const auto longest =
        folder.getChildFile (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + "x.zol");
    ASSERT_EQ (longest.getFileName().getNumBytesAsUTF8(), (size_t) maxFileNameBytes);

    EXPECT_EQ (replace (longest, "new"), AtomicWriteStatus::ok);
    EXPECT_EQ (longest.loadFileAsString(), "new");
}

TEST_F (AtomicFileWriteTest, AFolderTheUserCannotWriteIsReportedBeforeAnythingIsCreated)
{
    const auto locked = folder.getChildFile ("Locked");
    ASSERT_TRUE (locked.createDirectory().wasOk());
    ASSERT_TRUE (locked.getChildFile ("Smooth.zol").replaceWithText ("old"));
    ASSERT_EQ (::chmod (locked.getChildFile ("Smooth.zol").getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

    auto status = AtomicWriteStatus::ok;
    if (! lumo::test::runAsUnprivilegedUser ([&] { status = replace (locked.getChildFile ("Smooth.zol"), "new"); }))
        GTEST_SKIP() << "cannot run as an unprivileged user here";

    EXPECT_EQ (status, AtomicWriteStatus::noWriteAccess);
    EXPECT_EQ (locked.getChildFile ("Smooth.zol").loadFileAsString(), "old");
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0755), 0);
}
