// From a fixed seed, a few thousand real host states, each damaged at one layer, go through the built LUMO.vst3: each
// must restore without a crash or a stall, leave every parameter in range, let a block through finite, and save a
// state that another instance restores to the same values. The state being tried is always in
// fuzz-<layer>-last.state in the working folder, so that a crash can be replayed.
//
// Likewise the preset folder as a host's instantiation meets it: the installer's manifest and the factory presets,
// damaged at the byte and at the text level, or shipped names, the manifest and the factory folder itself made links
// to a user's preset, the user folder and files outside the preset folder; next to a user's presets, a linked folder,
// a FIFO, a device and, in every folder, names in Latin-1 or broken UTF-8. Each instantiation must finish in a
// moment, touch nothing of the user's and nothing outside, bring the factory presets back as files of its own and
// write the manifest afresh.

#include "HostStateLayers.h"
#include "HostedLumo.h"
#include "StateMutator.h"

#include "tests/support/ByteNames.h"
#include "tests/support/Signals.h"
#include "tests/support/Watchdog.h"

#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo::host
{
namespace
{
constexpr juce::int64 seed = 0x4c554d4f; // "LUMO"
constexpr int casesPerLayer = 500;
constexpr double stallMs = 1000.0; // a real state restores in well under a millisecond

class HostileStateFuzz : public HostedLumo, public ::testing::WithParamInterface<StateMutator::Layer>
{
protected:
    void SetUp() override
    {
        HostedLumo::SetUp();
        ASSERT_NE (plugin, nullptr);
        checker = load();
        ASSERT_NE (checker, nullptr);
        makeRealStates();
        prepare (*plugin, 2, 48000.0, blockSize);
    }

    void TearDown() override
    {
        checker.reset();
        HostedLumo::TearDown();
    }

    /** A fresh instance's state, one with every field set and slot B live, and one as older versions wrote it. */
    void makeRealStates()
    {
        auto source = load();
        ASSERT_NE (source, nullptr);
        realStates.push_back (saveState (*source));

        juce::Random random (seed);
        setRandomly (*source, random);
        auto lumoState = lumoStateOf (saveState (*source));
        ASSERT_NE (lumoState, nullptr);
        auto slotA = slotTreeOf (*lumoState, "STATE_A");
        slotA.getChildWithProperty ("id", "threshold").setProperty ("value", -30.0, nullptr);
        setSlotTree (*lumoState, "STATE_A", slotA);
        lumoState->setAttribute ("isStateA", "0");
        lumoState->setAttribute ("presetAPath", "User/Drums/Kick & \"Snare\" <2>");
        lumoState->setAttribute ("presetBPath",
                                 juce::CharPointer_UTF8 ("User/\xc3\x9c"
                                                         "berdrive \xce\xa9 \xf0\x9f\x8e\xb8"));
        lumoState->setAttribute ("dirtyA", "1");
        lumoState->setAttribute ("baseA", "threshold=0.250000000;mix=1.000000000;");
        lumoState->setAttribute ("globalBypassOn", "1");
        source->setStateInformation (withLumoState (realStates[0], *lumoState).getData(),
                                     (int) withLumoState (realStates[0], *lumoState).getSize());
        realStates.push_back (saveState (*source));

        // before "filterOffSentinelsVersion", 10 Hz and 20000 Hz meant the output filters were off
        lumoState = lumoStateOf (realStates[0]);
        for (const auto* tag : { "STATE_A", "STATE_B" })
        {
            auto tree = slotTreeOf (*lumoState, tag);
            tree.removeProperty ("filterOffSentinelsVersion", nullptr);
            tree.getChildWithProperty ("id", "outputHpf").setProperty ("value", 10.0, nullptr);
            tree.getChildWithProperty ("id", "outputLpf").setProperty ("value", 20000.0, nullptr);
            setSlotTree (*lumoState, tag, tree);
        }
        realStates.push_back (withLumoState (realStates[0], *lumoState));
    }

    /** Restores the state and checks everything the instance must still be; false after the first failure. */
    bool survives (const juce::MemoryBlock& state, const juce::String& where)
    {
        const auto start = std::chrono::steady_clock::now();
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        EXPECT_LT (ms, stallMs) << where;

        for (auto* p : ourParameters (*plugin))
        {
            const auto value = p->getValue();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << where << ": " << ourParameterId (*p) << " at " << value;
        }

        auto audio = lumo::test::noise (7, blockSize);
        render (*plugin, audio, blockSize);
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (audio)) << where;

        const auto saved = saveState (*plugin);
        checker->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (shownValues (*checker), shownValues (*plugin)) << where << ": its saved state restores otherwise";

        return ! HasFailure();
    }

    static constexpr int blockSize = 512;
    std::unique_ptr<juce::AudioPluginInstance> checker;
    std::vector<juce::MemoryBlock> realStates;
};

TEST_P (HostileStateFuzz, EveryDamagedStateRestoresSoundAndSavesOneThatRestoresAgain)
{
    const auto layer = GetParam();
    const juce::String name (StateMutator::nameOf (layer));
    StateMutator mutator (seed + (juce::int64) layer);
    const auto lastCase = juce::File::getCurrentWorkingDirectory().getChildFile ("fuzz-" + name + "-last.state");

    for (int i = 0; i < casesPerLayer; ++i)
    {
        const auto state = mutator.mutate (realStates[(size_t) i % realStates.size()], layer);
        lastCase.replaceWithData (state.getData(), state.getSize());

        const auto where = name + " case " + juce::String (i);
        if (! survives (state, where))
        {
            const auto kept = lastCase.getSiblingFile ("fuzz-" + name + "-" + juce::String (i) + ".state");
            lastCase.copyFileTo (kept);
            FAIL() << where << " failed; the state is in " << kept.getFullPathName();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Layers,
                          HostileStateFuzz,
                          ::testing::ValuesIn (StateMutator::allLayers),
                          [] (const auto& testInfo) { return std::string (StateMutator::nameOf (testInfo.param)); });

//==============================================================================
enum class FolderLayer
{
    manifestBytes,
    manifestLines,
    factoryPresetBytes,
    factoryPresetTree,
    links
};

const char* nameOf (FolderLayer layer)
{
    switch (layer)
    {
        case FolderLayer::manifestBytes:
            return "ManifestBytes";
        case FolderLayer::manifestLines:
            return "ManifestLines";
        case FolderLayer::factoryPresetBytes:
            return "FactoryPresetBytes";
        case FolderLayer::factoryPresetTree:
            return "FactoryPresetTree";
        case FolderLayer::links:
            return "Links";
    }
    return "";
}

constexpr int foldersPerLayer = 300;

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    (void) file.loadFileAsData (data);
    return { static_cast<const char*> (data.getData()), data.getSize() };
}

bool isFifo (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

/** The entry itself is a regular file: a link to one is not. */
bool isRegularFileItself (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** Everything below a folder with each file's bytes, read by the bytes of each name: some are not UTF-8. */
std::vector<std::string> namesIn (const juce::File& folder)
{
    return test::bytenames::treeOf (folder.getFullPathName().toStdString());
}

class HostilePresetFolderFuzz : public HostedLumo, public ::testing::WithParamInterface<FolderLayer>
{
protected:
    void SetUp() override
    {
        HostedLumo::SetUp();
        ASSERT_NE (plugin, nullptr);

        // what the first instantiation wrote, and what no later one may touch
        manifestText = bytesOf (manifest);
        juce::StringArray lines;
        lines.addLines (manifestText);
        for (const auto& line : lines)
            if (line.isNotEmpty())
                shipped[line] = bytesOf (root.getChildFile (line));
        ASSERT_EQ (shipped.size(), 20u);

        // what no instantiation may touch: the user's presets, and files outside the preset folder
        untouchable = { { mine, "mine" },
                        { user.getChildFile ("Default.zol"), "my own default" },
                        { user.getChildFile ("Retired.zol"), "mine too" },
                        { elsewhere.getChildFile ("notes.txt"), "outside" },
                        { elsewhere.getChildFile ("Default.zol"), "someone else's default" },
                        { elsewhere.getChildFile (".notes.txt.0badcafe.lumo-tmp"), "not ours to remove" } };
        for (const auto& [file, text] : untouchable)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (file.replaceWithText (text));
            ASSERT_TRUE (file.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0))); // old: kept for where it is
        }
        // names an archive from an older system leaves, in Latin-1 or broken UTF-8, in every folder of the root
        // (a byte 0x80 ahead of a dozen more is what JUCE's own copy of a name overruns on)
        for (const auto& path : { test::bytenames::pathIn (user, "Caf\xe9.zol"),
                                  test::bytenames::pathIn (user, "M\xfcller/Lead.zol"),
                                  test::bytenames::pathIn (user, "\x80 Lead from an old archive.zol"),
                                  test::bytenames::pathIn (factory, "Alt\xe9.zol"),
                                  test::bytenames::pathIn (factory, "\x80 Old preset from an archive.zol"),
                                  test::bytenames::pathIn (root, "\xa9 notes.txt"),
                                  test::bytenames::pathIn (root, "Stray\x80 name from an old archive.zol") })
        {
            ASSERT_TRUE (test::bytenames::writeFile (path, "not ours"));
            untouchableBytes.push_back (path);
        }
        userNames = namesIn (user);
        elsewhereNames = namesIn (elsewhere);

        ASSERT_TRUE (user.createSymbolicLink (factory.getChildFile ("Linked"), true));
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (factory.getChildFile ("Zero.zol"), true));
        (void) pipe.deleteFile(); // left by an earlier test of the same process
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    }

    /** Instantiates over the damaged folder, puts back a folder layout changed for the case, and checks what it
        left; false after the first failure. */
    bool survives (const juce::String& where, const std::function<void()>& restoreLayout)
    {
        {
            const test::Watchdog watchdog (std::chrono::seconds (5 * LUMO_TEST_TIME_SCALE));
            const auto instance = load();
            EXPECT_NE (instance, nullptr) << where;
            EXPECT_FALSE (watchdog.hasFired()) << where << ": instantiation stalled";
        }
        if (restoreLayout)
            restoreLayout();

        for (const auto& [file, text] : untouchable)
            EXPECT_EQ (file.loadFileAsString(), text) << where << ": " << file.getFullPathName();
        for (const auto& path : untouchableBytes)
            EXPECT_EQ (test::bytenames::readFile (path), "not ours")
                << where << ": " << test::bytenames::escaped (path);
        EXPECT_FALSE (gone.exists()) << where << ": written through a dangling link";
        EXPECT_EQ (namesIn (user), userNames) << where;
        EXPECT_EQ (namesIn (elsewhere), elsewhereNames) << where;
        EXPECT_TRUE (factory.getChildFile ("Linked").isSymbolicLink()) << where;
        EXPECT_TRUE (factory.getChildFile ("Zero.zol").isSymbolicLink()) << where;
        EXPECT_TRUE (isFifo (pipe)) << where;
        for (const auto& [path, bytes] : shipped)
        {
            EXPECT_EQ (bytesOf (root.getChildFile (path)), bytes) << where << ": " << path;
            EXPECT_TRUE (isRegularFileItself (root.getChildFile (path))) << where << ": " << path;
        }
        EXPECT_EQ (bytesOf (manifest), expectedManifest) << where;
        EXPECT_TRUE (isRegularFileItself (manifest)) << where;
        return ! HasFailure();
    }

    /** Makes shipped names, the manifest or the factory folder itself links to what is not the installer's, at
        random; returns how to put a linked factory folder back, and says what it did in layout. */
    std::function<void()> linkAtRandom (juce::Random& pick, juce::String& layout)
    {
        if (pick.nextInt (4) == 0)
        {
            const auto folder = pick.nextBool() ? user : elsewhere;
            const auto away = root.getChildFile ("Factory Away");
            EXPECT_TRUE (factory.moveFileTo (away));
            EXPECT_TRUE (folder.createSymbolicLink (factory, true));
            layout << "Factory -> " << folder.getFullPathName() << "\n";
            expectedManifest = bytesOf (manifest); // an install that wrote nothing keeps the old manifest
            return [this, away] {
                EXPECT_EQ (::unlink (factory.getFullPathName().toRawUTF8()), 0);
                EXPECT_TRUE (away.moveFileTo (factory));
            };
        }

        const juce::File targets[] = { mine,
                                       user.getChildFile ("Default.zol"),
                                       elsewhere.getChildFile ("notes.txt"),
                                       elsewhere.getChildFile ("Default.zol"),
                                       gone };
        juce::Array<juce::File> links;
        if (pick.nextBool())
            links.add (manifest);
        for (int n = 1 + pick.nextInt (3); --n >= 0;)
        {
            auto entry = shipped.begin();
            std::advance (entry, pick.nextInt ((int) shipped.size()));
            links.addIfNotAlreadyThere (root.getChildFile (entry->first));
        }
        for (const auto& link : links)
        {
            const auto& target = targets[pick.nextInt ((int) std::size (targets))];
            EXPECT_TRUE (link.deleteFile() && target.createSymbolicLink (link, true));
            layout << link.getFullPathName() << " -> " << target.getFullPathName() << "\n";
        }
        return {};
    }

    juce::File root =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Zolvex/LUMO/Presets");
    juce::File factory = root.getChildFile ("Factory");
    juce::File user = root.getChildFile ("User");
    juce::File mine = user.getChildFile ("Mine.zol");
    juce::File pipe = factory.getChildFile ("Pipe.zol");
    juce::File manifest = root.getChildFile (".Zolvex-shipped-presets-v1.txt");
    juce::File elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Elsewhere");
    juce::File gone = elsewhere.getChildFile ("Gone.zol"); // what a dangling link points at
    std::string manifestText, expectedManifest;
    std::map<juce::String, std::string> shipped;
    std::map<juce::File, juce::String> untouchable;
    std::vector<std::string> untouchableBytes; // files named by bytes that are not UTF-8
    std::vector<std::string> userNames, elsewhereNames;
};

TEST_P (HostilePresetFolderFuzz, EveryDamagedFolderInstantiatesInAMomentAndKeepsTheUsersFiles)
{
    const auto layer = GetParam();
    const juce::String name (nameOf (layer));
    StateMutator mutator (seed + 16 + (juce::int64) layer);
    juce::Random pick (seed + 32 + (juce::int64) layer);
    const auto lastCase = juce::File::getCurrentWorkingDirectory().getChildFile ("fuzz-" + name + "-last");

    for (int i = 0; i < foldersPerLayer; ++i)
    {
        // something the manifest may rightly delete, so that deletions happen
        ASSERT_TRUE (factory.getChildFile ("Retired.zol").replaceWithText ("old"));
        expectedManifest = manifestText;

        auto target = manifest;
        std::string text;
        std::function<void()> restoreLayout;
        switch (layer)
        {
            case FolderLayer::manifestBytes:
                text = mutator.damageFileBytes (manifestText + "Factory/Retired.zol\n");
                break;
            case FolderLayer::manifestLines:
                text = mutator.damageManifestLines (manifestText + "Factory/Retired.zol\n");
                break;
            case FolderLayer::factoryPresetBytes:
            case FolderLayer::factoryPresetTree:
            {
                auto entry = shipped.begin();
                std::advance (entry, pick.nextInt ((int) shipped.size()));
                target = root.getChildFile (entry->first);
                text = layer == FolderLayer::factoryPresetBytes ? mutator.damageFileBytes (entry->second)
                                                                : mutator.damagePresetTree (entry->second);
                break;
            }
            case FolderLayer::links:
                break;
        }

        if (layer == FolderLayer::links)
        {
            // a manifest that would delete Retired.zol, wherever the factory folder leads
            ASSERT_TRUE (manifest.replaceWithText (manifestText + "Factory/Retired.zol\n"));
            juce::String layout;
            restoreLayout = linkAtRandom (pick, layout);
            ASSERT_FALSE (HasFailure());
            target = lastCase; // the layout is what the case is
            text = layout.toStdString();
        }
        else
        {
            ASSERT_TRUE (target.replaceWithData (text.data(), text.size()));
        }
        lastCase.replaceWithData (text.data(), text.size());

        const auto where = name + " case " + juce::String (i);
        if (! survives (where, restoreLayout))
        {
            const auto kept = lastCase.getSiblingFile ("fuzz-" + name + "-" + juce::String (i));
            lastCase.copyFileTo (kept);
            FAIL() << where << " failed; the damaged " << target.getFileName() << " is in " << kept.getFullPathName();
        }
    }
    RecordProperty ("cases", foldersPerLayer);
}

INSTANTIATE_TEST_SUITE_P (Layers,
                          HostilePresetFolderFuzz,
                          ::testing::Values (FolderLayer::manifestBytes,
                                             FolderLayer::manifestLines,
                                             FolderLayer::factoryPresetBytes,
                                             FolderLayer::factoryPresetTree,
                                             FolderLayer::links),
                          [] (const auto& testInfo) { return std::string (nameOf (testInfo.param)); });

} // namespace
} // namespace lumo::host
