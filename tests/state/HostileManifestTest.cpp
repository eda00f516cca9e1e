// The factory installer against a preset folder that others have changed: a manifest that is no file at all, lines
// no path can be, links that would lead its writes or its deletions into the user's presets or out of the preset
// folder, and a manifest whose lines name folders nested far too deep.

#include "state/FactoryPresets.h"

#include "plugin/LUMOAudioProcessor.h"
#include "resources/EmbeddedResources.h"
#include "tests/support/FileFaults.h"
#include "tests/support/NameExchanger.h"
#include "tests/support/ScopedHome.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

/** The entry itself is a regular file: a link to one is not. */
bool isRegularFileItself (const juce::File& file)
{
    struct stat info = {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool holdsShippedPreset (const juce::File& file, const char* name)
{
    int size = 0;
    const auto* data =
        EmbeddedResources::getNamedResource (EmbeddedResources::resourceNameForFile (name).toRawUTF8(), size);
    juce::MemoryBlock contents;
    return data != nullptr && file.loadFileAsData (contents) && contents == juce::MemoryBlock (data, (size_t) size);
}

using lumo::test::fileNamesIn;

/** Lets a reader stuck in opening a FIFO go: the write end opened and closed gives it an end of file. */
void releaseFifo (const juce::File& fifo)
{
    const auto descriptor = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0)
        ::close (descriptor);
}

class HostileManifest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (root.createDirectory().wasOk()); }

    /** One install under a watchdog: true when it finished in time with nothing left undone. */
    bool installsInTime()
    {
        const lumo::test::Watchdog watchdog (5s, [this] { releaseFifo (manifest); });
        const auto report = FactoryPresets::installShippedPresets (root, FactoryPresets::makeShippedPresetList());
        EXPECT_FALSE (watchdog.hasFired());
        return ! watchdog.hasFired() && report.missingResources == 0 && report.failedWrites == 0
               && report.failedDeletes == 0 && report.manifestWritten;
    }

    lumo::test::ScopedHome home;
    juce::File root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Presets");
    juce::File manifest = root.getChildFile (FactoryPresets::manifestFileName);
    juce::File retired = root.getChildFile ("Factory/Retired.zol");
    juce::File factory = root.getChildFile ("Factory");
    juce::File user = root.getChildFile ("User");
    juce::File elsewhere = home.getHome().getChildFile ("Elsewhere"); // outside the preset root
};
} // namespace

TEST_F (HostileManifest, AManifestThatIsNoRegularFileNeitherHangsNorFloodsAndDeletesNothing)
{
    const std::function<void()> makeManifests[] = {
        [this] { ASSERT_EQ (::mkfifo (manifest.getFullPathName().toRawUTF8(), 0600), 0); },
        [this] { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (manifest, true)); },
        [this] { ASSERT_TRUE (juce::File ("/dev/urandom").createSymbolicLink (manifest, true)); },
        [this] { ASSERT_TRUE (manifest.replaceWithData ("Factory/Retired.zol\n\xff\xfe", 22)); }, // not UTF-8
    };
    for (const auto& makeManifest : makeManifests)
    {
        writeText (retired, "old");
        (void) manifest.deleteFile();
        makeManifest();

        EXPECT_TRUE (installsInTime());
        EXPECT_TRUE (retired.existsAsFile()); // nothing read, so nothing to delete
        EXPECT_TRUE (manifest.loadFileAsString().startsWith ("Factory/808 Texture.zol\n")); // written afresh
    }
}

TEST_F (HostileManifest, AFactoryFileThatIsAFifoIsReplacedWithoutBeingRead)
{
    const auto smooth = root.getChildFile ("Factory/Smooth.zol");
    ASSERT_TRUE (smooth.getParentDirectory().createDirectory().wasOk());
    ASSERT_EQ (::mkfifo (smooth.getFullPathName().toRawUTF8(), 0600), 0);

    const lumo::test::Watchdog watchdog (5s, [&] { releaseFifo (smooth); });
    (void) FactoryPresets::installShippedPresets (root, FactoryPresets::makeShippedPresetList());
    EXPECT_FALSE (watchdog.hasFired());
    EXPECT_TRUE (smooth.loadFileAsString().contains ("PARAMETERS_LUMO"));
}

TEST_F (HostileManifest, LinesOfSlashesAreNormalisedInLinearTimeAndOverlongLinesIgnored)
{
    // A line of slashes took a second at 80,000 characters and over a minute at 2,000,000.
    const auto slashes = juce::String::repeatedString ("/", 2000000);
    {
        const lumo::test::Watchdog watchdog (5s);
        EXPECT_EQ (FactoryPresets::normaliseRelativePath (slashes + "Factory" + slashes + "x.zol"), "Factory/x.zol");
        EXPECT_EQ (FactoryPresets::normaliseRelativePath (slashes), "");
        EXPECT_FALSE (watchdog.hasFired());
    }

    // Up to the length of a path a line counts, beyond it names nothing.
    const auto within = root.getChildFile ("Factory/Within.zol");
    const auto beyond = root.getChildFile ("Factory/Beyond.zol");
    writeText (within, "old");
    writeText (beyond, "old");
    const juce::String withinLine = juce::String::repeatedString ("/", 4096 - 18) + "Factory/Within.zol";
    const juce::String beyondLine = juce::String::repeatedString ("/", 4096 - 17) + "Factory/Beyond.zol";
    // half a megabyte of slashes on one line: within the manifest's bound, far beyond a path
    writeText (manifest, slashes.substring (0, 500000) + "\n" + withinLine + "\n" + beyondLine + "\n");

    EXPECT_TRUE (installsInTime());
    EXPECT_FALSE (within.exists());
    EXPECT_TRUE (beyond.existsAsFile());
}

TEST_F (HostileManifest, NoLinkLeadsADeletionToAUsersPreset)
{
    const auto mine = user.getChildFile ("Mine.zol");
    const auto alsoMine = user.getChildFile ("Also Mine.zol");
    writeText (mine, "mine");
    writeText (alsoMine, "mine");
    writeText (retired, "old");
    ASSERT_TRUE (factory.createDirectory().wasOk());
    ASSERT_TRUE (user.createSymbolicLink (factory.getChildFile ("Linked"), true));       // a folder leading out
    ASSERT_TRUE (alsoMine.createSymbolicLink (factory.getChildFile ("Link.zol"), true)); // a file leading out
    ASSERT_TRUE (retired.createSymbolicLink (user.getChildFile ("Shortcut.zol"), true)); // a user's link in
    const auto pipe = factory.getChildFile ("Pipe.zol");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    writeText (manifest,
               "Factory/Linked/Mine.zol\n"     // an old line, or an edited one, through the linked folder
               "Factory/Linked/Shortcut.zol\n" // the user's own link, itself reached through a link
               "Factory/Link.zol\n"
               "Factory/Pipe.zol\n"
               "Factory/Retired.zol\n");

    EXPECT_TRUE (installsInTime());
    EXPECT_EQ (mine.loadFileAsString(), "mine");
    EXPECT_EQ (alsoMine.loadFileAsString(), "mine");
    EXPECT_TRUE (user.getChildFile ("Shortcut.zol").isSymbolicLink());
    EXPECT_TRUE (factory.getChildFile ("Link.zol").isSymbolicLink());
    EXPECT_TRUE (pipe.exists());
    EXPECT_FALSE (retired.exists()); // what the installer may delete, it still does
}

TEST_F (HostileManifest, ShippedNamesAndTheManifestAsLinksAreReplacedAndWhatTheyPointAtIsLeftAlone)
{
    const auto mine = user.getChildFile ("Mine.zol");
    const auto outside = elsewhere.getChildFile ("notes.txt");
    const auto defaultPreset = factory.getChildFile ("Default.zol");
    const auto smooth = factory.getChildFile ("Smooth.zol");

    // every name a link, to the user's preset or to a file outside, then each the other way round
    const std::vector<std::pair<juce::File, juce::File>> rounds[] = {
        { { defaultPreset, mine }, { smooth, outside }, { manifest, mine } },
        { { defaultPreset, outside }, { smooth, mine }, { manifest, outside } },
    };
    for (const auto& links : rounds)
    {
        writeText (mine, "mine");
        writeText (outside, "outside");
        for (const auto& [link, target] : links)
        {
            ASSERT_TRUE (link.getParentDirectory().createDirectory().wasOk() && link.deleteFile());
            ASSERT_TRUE (target.createSymbolicLink (link, true));
        }

        EXPECT_TRUE (installsInTime());
        EXPECT_EQ (mine.loadFileAsString(), "mine");
        EXPECT_EQ (outside.loadFileAsString(), "outside");
        EXPECT_EQ (fileNamesIn (elsewhere), juce::StringArray ("notes.txt")); // no temporary file left there either
        for (const auto& [link, target] : links)
            EXPECT_TRUE (isRegularFileItself (link)) << link.getFileName() << " is still a link";
        EXPECT_TRUE (holdsShippedPreset (defaultPreset, "Default.zol"));
        EXPECT_TRUE (holdsShippedPreset (smooth, "Smooth.zol"));
        EXPECT_TRUE (manifest.loadFileAsString().startsWith ("Factory/808 Texture.zol\n"));
    }
}

TEST_F (HostileManifest, AFactoryFolderThatIsReallyTheUsersOrOutsideThePresetRootGetsNothingWritten)
{
    const auto deadWrite = ".Mine.zol.0badcafe.lumo-tmp"; // what a write that died before its rename leaves
    for (const auto& folder : { user, elsewhere })
    {
        SCOPED_TRACE (folder.getFileName());
        ASSERT_TRUE (root.deleteRecursively() && elsewhere.deleteRecursively() && root.createDirectory().wasOk());
        writeText (folder.getChildFile ("Default.zol"), "my own default");
        writeText (folder.getChildFile ("Mine.zol"), "mine");
        writeText (folder.getChildFile (deadWrite), "half a preset");
        ASSERT_TRUE (lumo::test::makeStale (folder.getChildFile (deadWrite)));
        ASSERT_TRUE (folder.createSymbolicLink (factory, true));
        writeText (manifest, "Factory/Mine.zol\nFactory/Default.zol\n");
        const auto namesBefore = fileNamesIn (folder);

        const auto report = FactoryPresets::installShippedPresets (root, FactoryPresets::makeShippedPresetList());
        EXPECT_EQ (report.refusedWrites, 20);
        EXPECT_FALSE (report.manifestWritten); // kept as it was, for a later start to clean up by
        EXPECT_EQ (folder.getChildFile ("Default.zol").loadFileAsString(), "my own default");
        EXPECT_EQ (folder.getChildFile ("Mine.zol").loadFileAsString(), "mine");
        if (folder == elsewhere)
            EXPECT_EQ (fileNamesIn (folder), namesBefore); // not even a dead write's leftover is removed there
        else
            for (const auto& name : fileNamesIn (folder))
                EXPECT_TRUE (namesBefore.contains (name)) << name << " was written into the user's folder";
        EXPECT_TRUE (factory.isSymbolicLink());
    }
}

TEST_F (HostileManifest, AFactoryFolderLinkedWithinTheRootIsInstalledThroughTheLinkAndNowhereElse)
{
    struct Case
    {
        const char* name;
        juce::String linkTarget; // relative to the preset root, as a user would make it
        const char* installedIn; // where the shipped presets land; nullptr: nowhere, the install is refused
    };
    const Case cases[] = {
        { "a folder of its own in the root", "Shipped", "Shipped" },
        { "a folder deeper in the root", "Kept/Shipped", "Kept/Shipped" },
        { "a folder inside the user folder", "User/Sub", nullptr },
        { "the root itself", ".", nullptr },
        { "nothing", "Gone", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (root.deleteRecursively() && root.createDirectory().wasOk());
        writeText (user.getChildFile ("Sub/Mine.zol"), "mine");
        if (c.installedIn != nullptr)
        {
            ASSERT_TRUE (root.getChildFile (c.installedIn).createDirectory().wasOk());
        }
        ASSERT_EQ (::symlink (c.linkTarget.toRawUTF8(), factory.getFullPathName().toRawUTF8()), 0);

        const auto report = FactoryPresets::installShippedPresets (root, FactoryPresets::makeShippedPresetList());

        EXPECT_TRUE (factory.isSymbolicLink());
        EXPECT_EQ (fileNamesIn (user.getChildFile ("Sub")), juce::StringArray ("Mine.zol"));
        EXPECT_FALSE (root.getChildFile ("Default.zol").exists());
        if (c.installedIn != nullptr)
        {
            EXPECT_EQ (report.refusedWrites, 0);
            EXPECT_TRUE (report.manifestWritten);
            EXPECT_TRUE (
                holdsShippedPreset (root.getChildFile (c.installedIn).getChildFile ("Default.zol"), "Default.zol"));
        }
        else
        {
            EXPECT_EQ (report.refusedWrites, 20);
            EXPECT_FALSE (report.manifestWritten);
        }
    }
}

TEST_F (HostileManifest, APresetRootReachedThroughALinkIsInstalledAsAnyOther)
{
    // a whole configuration kept on another disk
    const auto disk = home.getHome().getChildFile ("Other Disk/Presets");
    ASSERT_TRUE (disk.createDirectory().wasOk());
    ASSERT_TRUE (root.deleteFile());
    ASSERT_TRUE (disk.createSymbolicLink (root, true));
    writeText (retired, "old");
    writeText (manifest, "Factory/Retired.zol\n");

    EXPECT_TRUE (installsInTime());
    EXPECT_TRUE (holdsShippedPreset (disk.getChildFile ("Factory/Default.zol"), "Default.zol"));
    EXPECT_FALSE (disk.getChildFile ("Factory/Retired.zol").exists());
    EXPECT_TRUE (root.isSymbolicLink());
}

TEST_F (HostileManifest, ADeepOrLongManifestIsReadInAMomentAndNamesNothingButTheFactoryFoldersOwnFiles)
{
    // Lines naming files at the bottom of 1,900 nested folders inside Factory/: each line within the 4,096-byte
    // bound, the manifest within 1 MB. Resolving each line's real path from the root took 0.35 s a line.
    constexpr int depth = 1900;
    constexpr int lineCount = 250;
    ASSERT_TRUE (factory.createDirectory().wasOk());

    auto folder = ::open (factory.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (folder, 0);
    for (int i = 0; i < depth && folder >= 0; ++i)
    {
        ASSERT_EQ (::mkdirat (folder, "d", 0755), 0);
        const auto next = ::openat (folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close (folder);
        folder = next;
    }
    ASSERT_GE (folder, 0);

    const auto nest = "Factory/" + juce::String::repeatedString ("d/", depth);
    juce::String text;
    for (int i = 0; i < lineCount; ++i)
    {
        const auto name = "x" + juce::String (i) + ".zol";
        const auto file = ::openat (folder, name.toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE (file, 0);
        ::close (file);
        text << nest << name << "\n";
    }
    ::close (folder);
    ASSERT_LT (text.getNumBytesAsUTF8(), (size_t) 1024 * 1024);
    writeText (manifest, text);

    const auto timedInstall = [this] (const char* what) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE (installsInTime()) << what;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        RecordProperty (std::string (what) + "Seconds", juce::String (took.count(), 3).toStdString());
        std::printf ("%s manifest: installed in %.3f s\n", what, took.count());
    };
    timedInstall ("Deep");

    // Then a megabyte of lines in Factory/: links there that lead to the bottom of the nest, and names of nothing.
    const auto bottom = root.getChildFile (nest);
    for (int i = 0; i < lineCount; ++i)
        ASSERT_TRUE (bottom.getChildFile ("x" + juce::String (i) + ".zol")
                         .createSymbolicLink (factory.getChildFile ("Link " + juce::String (i) + ".zol"), true));
    std::string lines;
    for (int i = 0; lines.size() < 1000000; ++i)
        lines +=
            "Factory/Link " + std::to_string (i % lineCount) + ".zol\nFactory/Nothing " + std::to_string (i) + ".zol\n";
    ASSERT_TRUE (manifest.replaceWithData (lines.data(), lines.size()));
    timedInstall ("Long");

    for (int i = 0; i < lineCount; ++i)
    {
        EXPECT_TRUE (bottom.getChildFile ("x" + juce::String (i) + ".zol").existsAsFile()) << i;
        EXPECT_TRUE (factory.getChildFile ("Link " + juce::String (i) + ".zol").isSymbolicLink()) << i;
    }
}

TEST_F (HostileManifest, AFactoryFolderExchangedForALinkToOutsideWhileInstancesStartLeavesEverythingThereAlone)
{
    // Someone else's folder, with files of the shipped names and one an old manifest line names.
    const auto theirs = elsewhere.getChildFile ("Theirs");
    const char* const theirNames[] = { "Default.zol", "Smooth.zol", "Vocal Push.zol", "Old 1.zol" };
    for (const auto* name : theirNames)
        writeText (theirs.getChildFile (name), "theirs");
    const auto namesBefore = fileNamesIn (theirs);

    ASSERT_TRUE (installsInTime());
    const auto shippedManifest = manifest.loadFileAsString();
    const auto link = root.getChildFile ("Factory Elsewhere");
    ASSERT_TRUE (theirs.createSymbolicLink (link, true));

    // The real factory folder, wherever its name is at the moment: each start has a retired file to delete there.
    const auto realFactory = ::open (factory.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (realFactory, 0);

    // Each start that changes anything there is counted, and their folder is laid out again for the next.
    const auto theirsWritten = [&] {
        auto written = false;
        for (const auto& name : fileNamesIn (theirs))
            written =
                written || ! namesBefore.contains (name) || theirs.getChildFile (name).loadFileAsString() != "theirs";
        return written;
    };
    constexpr int starts = 400;
    int writtenThere = 0, removedThere = 0;
    long exchanges = 0;
    {
        const lumo::test::NameExchanger exchanger (factory, link, std::chrono::microseconds (300));
        for (int start = 0; start < starts; ++start)
        {
            const auto old = ::openat (realFactory, "Old 1.zol", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE (old, 0);
            ::close (old);
            writeText (manifest, shippedManifest + "Factory/Old 1.zol\n");

            (void) FactoryPresets::installShippedPresets (root, FactoryPresets::makeShippedPresetList());

            const auto written = theirsWritten();
            const auto removed = ! theirs.getChildFile ("Old 1.zol").exists();
            writtenThere += written ? 1 : 0;
            removedThere += removed ? 1 : 0;
            if (written || removed)
            {
                ASSERT_TRUE (theirs.deleteRecursively());
                for (const auto* name : theirNames)
                    writeText (theirs.getChildFile (name), "theirs");
            }
        }
        exchanges = exchanger.exchanges();
        ASSERT_TRUE (exchanger.worked());
    }
    ::close (realFactory);
    RecordProperty ("exchanges", (int) exchanges);
    RecordProperty ("startsWritingThere", writtenThere);
    RecordProperty ("startsRemovingThere", removedThere);
    std::printf ("of %d starts, %d wrote and %d removed outside\n", starts, writtenThere, removedThere);

    EXPECT_EQ (writtenThere, 0);
    EXPECT_EQ (removedThere, 0);
    EXPECT_GT (exchanges, starts);
    EXPECT_TRUE (factory.isDirectory() && ! factory.isSymbolicLink());

    // Left alone, the next start still brings the real factory folder up to date.
    EXPECT_TRUE (installsInTime());
    EXPECT_TRUE (holdsShippedPreset (factory.getChildFile ("Default.zol"), "Default.zol"));
    EXPECT_FALSE (factory.getChildFile ("Old 1.zol").exists());
}

TEST (InstallerAtStartUp, AFactoryFolderLinkedToTheUserFolderLeavesTheUsersPresetsAloneAndThePluginStarts)
{
    // Run in a process of its own (as ctest runs each test), this is the process's first start: the export of the
    // embedded presets runs too.
    lumo::test::ScopedHome home;
    const auto root = home.getHome().getChildFile (".config/Zolvex/LUMO/Presets");
    const auto user = root.getChildFile ("User");
    writeText (user.getChildFile ("Default.zol"), "my own default");
    writeText (user.getChildFile ("Mine.zol"), "mine");
    ASSERT_TRUE (user.createSymbolicLink (root.getChildFile ("Factory"), true));

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const lumo::test::Watchdog watchdog (std::chrono::seconds (5));
        LUMOAudioProcessor processor;
        EXPECT_NE (processor.getPresetManager(), nullptr);
        EXPECT_FALSE (watchdog.hasFired());
    }

    EXPECT_EQ (user.getChildFile ("Default.zol").loadFileAsString(), "my own default");
    EXPECT_EQ (user.getChildFile ("Mine.zol").loadFileAsString(), "mine");
    EXPECT_EQ (fileNamesIn (user), juce::StringArray ({ "Default.zol", "Mine.zol" }));
}
