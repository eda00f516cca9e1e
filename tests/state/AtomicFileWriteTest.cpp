/*
 * Tests replaceFileAtomically and removeStaleTemporaries on a real file system, each test in a
 * fresh temporary folder. A write goes to a temporary file beside the target, which is then
 * renamed over it; the AtomicWriteSeam hooks let a test limit the device capacity or run code just
 * before or just after that rename. Each test compares the returned AtomicWriteStatus with what is
 * left in the folder: the old file or the new one, and no temporary left behind unless a write was
 * killed. Further cases cover symbolic links, names at the length limit, folders the user cannot
 * write to, and the mode and group the replaced file keeps; some run only when the test can switch
 * to an unprivileged user or runs as root.
 */
#include "state/AtomicFileWrite.h"

#include "tests/support/FileFaults.h"
#include "tests/support/FileModes.h"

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
    // The path from createTempFile is created as a folder, giving each test its own empty folder;
    // TearDown removes it with whatever is left inside.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { (void) folder.deleteRecursively(); }

    // Passes the text's UTF-8 bytes and their count, so the written file holds exactly the text.
    AtomicWriteStatus replace (const juce::File& file, const juce::String& text, const AtomicWriteSeam& seam = {})
    {
        return replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8(), seam);
    }

    // Named by createTempFile but only created, as a folder, in SetUp.
    juce::File folder = juce::File::createTempFile ("lumo-atomic");
    juce::File target = folder.getChildFile ("Smooth.zol");
};
} // namespace

TEST_F (AtomicFileWriteTest, AWriteKilledBeforeItsRenameLeavesTheOldFileAndNoOtherPresetFile)
{
    ASSERT_TRUE (target.replaceWithText ("old"));

    // Simulates a process that dies after writing its temporary file but before renaming it over
    // the target.
    ASSERT_TRUE (lumo::test::killWriteBeforeRename (target, "new contents"));

    EXPECT_EQ (target.loadFileAsString(), "old");
    const auto names = fileNamesIn (folder);
    // Two names: the untouched target and the dead write's temporary.
    ASSERT_EQ (names.size(), 2) << names.joinIntoString (", ");
    for (const auto& name : names)
        if (name != target.getFileName())
        {
            EXPECT_FALSE (name.endsWithIgnoreCase (".zol")) << name; // never taken for a preset
            EXPECT_TRUE (isAtomicWriteTemporaryName (name)) << name;
        }

    // Fresh, it may as well belong to a write in progress in another process; once old, it is a dead write's.
    removeStaleTemporaries (folder);
    // Nothing is removed while the temporary is fresh.
    EXPECT_EQ (fileNamesIn (folder), names);
    for (const auto& name : names)
        ASSERT_TRUE (lumo::test::makeStale (folder.getChildFile (name)));
    removeStaleTemporaries (folder);
    // Once made stale, only the temporary goes; the target stays.
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ("Smooth.zol"));
}

TEST_F (AtomicFileWriteTest, AFullDeviceKeepsTheOldFileOrNoneAndSaysSo)
{
    const juce::String contents = juce::String::repeatedString ("0123456789", 300); // 3000 bytes
    // Capacities of 0, 1000 and 2999 bytes all fall short of the 3000 bytes, so every write must
    // fail, both over an existing file and for a new one; each round first deletes the target, so
    // a leftover cannot pass for a result.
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
            // No temporary may remain: the folder holds only the old target, or nothing at all.
            EXPECT_EQ (fileNamesIn (folder), existed ? juce::StringArray ("Smooth.zol") : juce::StringArray());
        }

    // Without a capacity limit, the same write succeeds.
    EXPECT_EQ (replace (target, contents), AtomicWriteStatus::ok);
    EXPECT_EQ (target.loadFileAsString(), contents);
}

TEST_F (AtomicFileWriteTest, AWriteInProgressKeepsItsTemporaryFile)
{
    AtomicWriteSeam seam;
    juce::StringArray namesDuringWrite;
    seam.beforeRename = [&] {
        // another instance scanning while this one writes, even a write so slow that its temporary looks old
        for (const auto& name : fileNamesIn (folder))
            ASSERT_TRUE (lumo::test::makeStale (folder.getChildFile (name)));
        // Even when made to look old, a temporary whose write is still going on must survive the
        // scan.
        removeStaleTemporaries (folder);
        namesDuringWrite = fileNamesIn (folder);
    };

    EXPECT_EQ (replace (target, "new", seam), AtomicWriteStatus::ok);
    // One name: the write's own temporary, since the target did not exist yet.
    EXPECT_EQ (namesDuringWrite.size(), 1);
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ("Smooth.zol"));
}

// The answer comes from the folder written into: ok only while the target's name there holds what was renamed in.
TEST_F (AtomicFileWriteTest, TheAnswerSaysWhetherTheTargetHoldsTheNewContentsOnceRenamed)
{
    // Each case runs code just after the rename: nothing, a different file moved onto the target,
    // or the target deleted.
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "left alone", [] {} },
        { "replaced by another writer",
          [this] {
              ASSERT_TRUE (target.getSiblingFile ("other").replaceWithText ("other"));
              ASSERT_TRUE (target.getSiblingFile ("other").moveFileTo (target));
          } },
        { "removed", [this] { ASSERT_TRUE (target.deleteFile()); } },
    };
    for (const auto& [name, meanwhile] : cases)
    {
        SCOPED_TRACE (name);
        AtomicWriteSeam seam;
        seam.afterRename = meanwhile;
        const auto leftAlone = juce::String (name) == "left alone";
        // Only the untouched case is ok; the other two report goneAfterCommit, because the target
        // no longer holds what was renamed in.
        EXPECT_EQ (replace (target, "new", seam),
                   leftAlone ? AtomicWriteStatus::ok : AtomicWriteStatus::goneAfterCommit);
        EXPECT_EQ (target.loadFileAsString() == "new", leftAlone);
    }
}

TEST_F (AtomicFileWriteTest, StaleTemporaryRemovalTouchesNothingElse)
{
    // Six files with names close to a temporary's in different ways, plus a folder named like one;
    // all seven entries must remain after the scan.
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
    // The target is a symbolic link to a regular file in a subfolder.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (replace (target, "new"), AtomicWriteStatus::ok);

    EXPECT_TRUE (target.isSymbolicLink());
    EXPECT_EQ (elsewhere.loadFileAsString(), "new");
    // The write goes into the linked file itself and leaves no temporary beside it.
    EXPECT_EQ (fileNamesIn (elsewhere.getParentDirectory()), juce::StringArray ("Real.zol"));
}

TEST_F (AtomicFileWriteTest, ALinkToAnythingButARegularFileIsReplacedItself)
{
    // A pipe stands in for a device here: a write through the link would put a plain file in its place.
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto subfolder = folder.getChildFile ("Sub");
    ASSERT_TRUE (subfolder.createDirectory().wasOk());

    // A pipe, a folder and a missing file as the link's pointee: each time the link itself is
    // replaced by a plain file holding the new text.
    for (const auto& pointee : { pipe, subfolder, folder.getChildFile ("missing.zol") })
    {
        SCOPED_TRACE (pointee.getFileName());
        (void) ::unlink (target.getFullPathName().toRawUTF8());
        // The previous round's target, whether link or plain file, was unlinked just above, so
        // this symlink can be created.
        ASSERT_EQ (::symlink (pointee.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);

        EXPECT_EQ (replace (target, "new"), AtomicWriteStatus::ok);

        EXPECT_FALSE (target.isSymbolicLink());
        EXPECT_EQ (target.loadFileAsString(), "new");
    }

    // Afterwards the pointees are as they were: the pipe is still a FIFO, the folder still exists
    // and the missing file was never created.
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
    // The name holds 125 two-byte characters, then x and .zol: 250 + 1 + 4 = 255 bytes, which must
    // equal maxFileNameBytes.
    ASSERT_EQ (longest.getFileName().getNumBytesAsUTF8(), (size_t) maxFileNameBytes);

    EXPECT_EQ (replace (longest, "new"), AtomicWriteStatus::ok);
    EXPECT_EQ (longest.loadFileAsString(), "new");
}

TEST_F (AtomicFileWriteTest, AFolderTheUserCannotWriteIsReportedBeforeAnythingIsCreated)
{
    const auto locked = folder.getChildFile ("Locked");
    ASSERT_TRUE (locked.createDirectory().wasOk());
    ASSERT_TRUE (locked.getChildFile ("Smooth.zol").replaceWithText ("old"));
    // The file itself is writable by everyone; only its folder is set to 0555, so nothing can be
    // created or renamed there.
    ASSERT_EQ (::chmod (locked.getChildFile ("Smooth.zol").getFullPathName().toRawUTF8(), 0666), 0);
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
    // The outer folder is opened to 0755 so the unprivileged user can reach Locked inside it.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

    auto status = AtomicWriteStatus::ok;
    // Runs the write as another user; where that switch is not possible, the test is skipped.
    if (! lumo::test::runAsUnprivilegedUser ([&] { status = replace (locked.getChildFile ("Smooth.zol"), "new"); }))
        GTEST_SKIP() << "cannot run as an unprivileged user here";

    EXPECT_EQ (status, AtomicWriteStatus::noWriteAccess);
    EXPECT_EQ (locked.getChildFile ("Smooth.zol").loadFileAsString(), "old");
    // Restores write access so TearDown can remove the folder.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0755), 0);
}

namespace
{
// Marks a case in which no file exists before the write.
constexpr int noFile = -1;

// One mode case: the file's mode and group before the write, whether it is reached through a link,
// the umask during the write and the mode expected afterwards.
struct ModeCase
{
    const char* what;
    int existingMode; // noFile: the write creates the file
    bool inAnotherGroup;
    bool throughLink; // the target is a link to the file in another folder
    mode_t umask;
    int expectedMode;
};

// Names each parameterised case by its what field in gtest output.
void PrintTo (const ModeCase& c, std::ostream* os) { *os << c.what; }

class ReplacedFileMode : public AtomicFileWriteTest, public ::testing::WithParamInterface<ModeCase>
{};
} // namespace

// The temporary file is renamed over the old one: unless it carries the old file's mode and group, a private preset
// becomes readable by everyone.
TEST_P (ReplacedFileMode, IsTheReplacedFilesOrTheUsualForANewFile)
{
    const auto& c = GetParam();
    // Through a link, the real file lives in another folder and target is the link to it.
    const auto real = c.throughLink ? folder.getChildFile ("Elsewhere/Real.zol") : target;
    ASSERT_TRUE (real.getParentDirectory().createDirectory().wasOk());
    if (c.throughLink)
    {
        ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()), 0);
    }

    if (c.existingMode != noFile)
    {
        ASSERT_TRUE (real.replaceWithText ("old"));
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), (mode_t) c.existingMode), 0);
        // Where no second group of ours is found, the chown is skipped; groupBefore is read
        // afterwards either way, so the later check compares against the group the file really
        // has.
        const auto group = c.inAnotherGroup ? lumo::test::anotherGroupOfOurs() : std::nullopt;
        if (group)
            (void) ::chown (real.getFullPathName().toRawUTF8(), (uid_t) -1, *group); // kept whichever group it has
    }
    const auto groupBefore = lumo::test::groupOf (real);

    {
        // The umask holds only for the write, so it shapes a newly created file, while an existing
        // file's mode must come back as it was.
        lumo::test::ScopedUmask mask (c.umask);
        EXPECT_EQ (replace (target, "new"), AtomicWriteStatus::ok);
    }

    EXPECT_EQ (real.loadFileAsString(), "new");
    EXPECT_EQ (target.isSymbolicLink(), c.throughLink);
    EXPECT_EQ (lumo::test::permissionsOf (real), lumo::test::octal (c.expectedMode));
    if (c.existingMode != noFile)
    {
        EXPECT_EQ (lumo::test::groupOf (real), groupBefore);
    }
}

// New files get 0666 with the umask bits cleared: 022 gives 0644, 027 gives 0640 and 077 gives
// 0600. An existing 0666 file stays 0666 even under umask 077, because its own mode is kept.
INSTANTIATE_TEST_SUITE_P (AtomicFileWrite,
                          ReplacedFileMode,
                          ::testing::Values (ModeCase { "private_file", 0600, false, false, 022, 0600 },
                                             ModeCase { "shared_with_its_group", 0640, true, false, 022, 0640 },
                                             ModeCase {
                                                 "open_to_all_under_a_tight_umask", 0666, false, false, 077, 0666 },
                                             ModeCase { "private_through_a_link", 0600, false, true, 022, 0600 },
                                             ModeCase { "new_under_umask_022", noFile, false, false, 022, 0644 },
                                             ModeCase { "new_under_umask_027", noFile, false, false, 027, 0640 },
                                             ModeCase { "new_under_umask_077", noFile, false, false, 077, 0600 }),
                          [] (const auto& tested) { return std::string (tested.param.what); });

// Another user who may write the folder replaces a file of ours: they become its owner, so it keeps no set-id bit,
// and where its group is none of theirs, that group's rights go to no one beyond everyone else.
TEST_F (AtomicFileWriteTest, AReplacementByAnotherUserIsNeverOpenToMore)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to leave a file of another owner and group in a shared folder";

    struct Case
    {
        int mode;
        gid_t group;
        int expectedMode;
    };
    const auto shared = folder.getChildFile ("Shared");
    ASSERT_TRUE (shared.createDirectory().wasOk());
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0777), 0);

    // Each file belongs to root, in group 4242 or group 0. 0640 becomes 0600, since others have no
    // rights; 0664 becomes 0644, the group's write cut back to the others' read; 06755 loses its
    // set-user and set-group bits and becomes 0755.
    for (const auto& c : { Case { 0640, 4242, 0600 }, Case { 0664, 4242, 0644 }, Case { 06755, 0, 0755 } })
    {
        SCOPED_TRACE (juce::String::formatted ("%04o", c.mode));
        const auto file = shared.getChildFile ("Smooth.zol");
        ASSERT_TRUE (file.replaceWithText ("old"));
        // Root as owner, with the case's group, so the unprivileged writer owns neither.
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 0, c.group), 0);
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), (mode_t) c.mode), 0);

        auto status = AtomicWriteStatus::ok;
        if (! lumo::test::runAsUnprivilegedUser ([&] { status = replace (file, "new"); }))
            GTEST_SKIP() << "cannot run as an unprivileged user here";

        EXPECT_EQ (status, AtomicWriteStatus::ok);
        EXPECT_EQ (file.loadFileAsString(), "new");
        EXPECT_EQ (lumo::test::permissionsOf (file), lumo::test::octal (c.expectedMode));
        // The replacement no longer carries the original group.
        EXPECT_NE (lumo::test::groupOf (file), c.group);
    }
}
