// A preset folder that others have changed, met by the built LUMO.vst3 as a host instantiates it: the installer's
// manifest as a FIFO or a link to a device must neither hang nor crash the host, and no link in the factory folder
// may lead the installer to a user's preset.

#include "HostedLumo.h"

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

} // namespace
} // namespace lumo::host
