// A preset folder that others have changed, met by the built LUMO.vst3 as a host instantiates it: the installer's
// manifest as a FIFO or a link to a device must neither hang nor crash the host, and no link in the factory folder
// may lead the installer to a user's preset.

#include "HostedLumo.h"

#include "tests/support/NameExchanger.h"
#include "tests/support/Watchdog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::host
{
namespace
{
juce::File presetRoot()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Zolvex/LUMO/Presets");
}

/** Lets a reader stuck in opening a FIFO go: the write end opened and closed gives it an end of file. */
void releaseFifo (const juce::File& fifo)
{
    const auto descriptor = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0)
        ::close (descriptor);
}

class HostilePresetFolder : public HostedLumo
{
protected:
    /** Another instance under a watchdog: a real instantiation takes milliseconds. */
    std::unique_ptr<juce::AudioPluginInstance> loadInTime()
    {
        const test::Watchdog watchdog (std::chrono::seconds (5 * LUMO_TEST_TIME_SCALE),
                                       [this] { releaseFifo (manifest); });
        auto instance = load();
        EXPECT_FALSE (watchdog.hasFired()) << "instantiation stalled";
        return instance;
    }

    juce::File manifest = presetRoot().getChildFile (".Zolvex-shipped-presets-v1.txt");
};

TEST_F (HostilePresetFolder, AManifestThatIsAFifoOrADeviceNeitherHangsNorCrashesInstantiation)
{
    const std::function<bool()> makeManifests[] = {
        [this] { return ::mkfifo (manifest.getFullPathName().toRawUTF8(), 0600) == 0; },
        [this] { return juce::File ("/dev/zero").createSymbolicLink (manifest, true); },
    };
    for (const auto& makeManifest : makeManifests)
    {
        ASSERT_TRUE (manifest.deleteFile());
        ASSERT_TRUE (makeManifest());

        const auto instance = loadInTime();
        ASSERT_NE (instance, nullptr);
        EXPECT_TRUE (presetRoot().getChildFile ("Factory/Default.zol").existsAsFile());
        EXPECT_TRUE (manifest.loadFileAsString().startsWith ("Factory/808 Texture.zol\n")); // written afresh
    }
}

TEST_F (HostilePresetFolder, AnOldManifestLineThroughALinkedFactoryFolderLeavesTheUsersPresetAlone)
{
    const auto mine = presetRoot().getChildFile ("User/Mine.zol");
    ASSERT_TRUE (mine.replaceWithText ("mine"));
    ASSERT_TRUE (
        presetRoot().getChildFile ("User").createSymbolicLink (presetRoot().getChildFile ("Factory/Linked"), true));
    ASSERT_TRUE (manifest.replaceWithText (manifest.loadFileAsString() + "Factory/Linked/Mine.zol\n"));

    const auto instance = loadInTime();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (mine.loadFileAsString(), "mine");
    EXPECT_FALSE (manifest.loadFileAsString().contains ("Linked")); // the manifest names only what is shipped
}

TEST_F (HostilePresetFolder, AFactoryFolderExchangedForALinkToOutsideWhileInstancesStartLeavesEverythingThereAlone)
{
    // Someone else's folder with files of the shipped names, and one an old manifest line names; the factory folder's
    // name exchanged with a link to it every 0.3 ms while the host makes instance after instance.
    const auto theirs = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Theirs");
    const char* const theirNames[] = { "Default.zol", "Old 1.zol", "Smooth.zol", "Vocal Push.zol" };
    const auto layOutTheirs = [&] {
        ASSERT_TRUE (theirs.deleteRecursively() && theirs.createDirectory().wasOk());
        for (const auto* name : theirNames)
            ASSERT_TRUE (theirs.getChildFile (name).replaceWithText ("theirs"));
    };
    const auto namesOfTheirs = [&] {
        juce::StringArray names;
        for (const auto& file : theirs.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    };
    layOutTheirs();
    const auto namesBefore = namesOfTheirs();

    const auto factory = presetRoot().getChildFile ("Factory");
    const auto link = presetRoot().getChildFile ("Factory Elsewhere");
    ASSERT_TRUE (theirs.createSymbolicLink (link, true));
    const auto shippedManifest = manifest.loadFileAsString();
    const auto realFactory = ::open (factory.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (realFactory, 0);

    constexpr int starts = 300;
    int writtenThere = 0, removedThere = 0;
    {
        const test::NameExchanger exchanger (factory, link, std::chrono::microseconds (300));
        for (int start = 0; start < starts; ++start)
        {
            // something the installer may rightly delete, in the real factory folder wherever its name is now
            const auto retired = ::openat (realFactory, "Old 1.zol", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE (retired, 0);
            ::close (retired);
            ASSERT_TRUE (manifest.replaceWithText (shippedManifest + "Factory/Old 1.zol\n"));

            ASSERT_NE (loadInTime(), nullptr) << start;

            auto written = false;
            for (const auto& name : namesOfTheirs())
                written = written || ! namesBefore.contains (name)
                          || theirs.getChildFile (name).loadFileAsString() != "theirs";
            const auto removed = ! theirs.getChildFile ("Old 1.zol").exists();
            writtenThere += written ? 1 : 0;
            removedThere += removed ? 1 : 0;
            if (written || removed)
                layOutTheirs(); // counted; laid out again for the next start
        }
        ASSERT_TRUE (exchanger.worked());
        RecordProperty ("exchanges", (int) exchanger.exchanges());
    }
    ::close (realFactory);
    RecordProperty ("startsWritingThere", writtenThere);
    RecordProperty ("startsRemovingThere", removedThere);
    std::printf ("of %d starts, %d wrote and %d removed outside\n", starts, writtenThere, removedThere);

    EXPECT_EQ (writtenThere, 0);
    EXPECT_EQ (removedThere, 0);
    EXPECT_TRUE (factory.isDirectory() && ! factory.isSymbolicLink());
}

} // namespace
} // namespace lumo::host
