// The factory installer against a preset folder that others have changed: a manifest that is no file at all, lines
// no path can be, and links that would lead its deletions into the user's presets.

#include "state/FactoryPresets.h"

#include "tests/support/ScopedHome.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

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
    const auto factory = root.getChildFile ("Factory");
    const auto user = root.getChildFile ("User");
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
