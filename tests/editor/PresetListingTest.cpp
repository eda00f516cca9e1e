#include "editor/PresetListing.h"

#include "plugin/LUMOAudioProcessor.h"
#include "state/AtomicFileWrite.h"
#include "state/PresetManager.h"
#include "tests/support/ByteNames.h"
#include "tests/support/FileFaults.h"
#include "tests/support/NameExchanger.h"
#include "tests/support/ScopedHome.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
juce::StringArray referencesOf (const std::vector<PresetListItem>& items)
{
    juce::StringArray references;
    for (const auto& item : items)
        references.add (item.reference);
    return references;
}

juce::StringArray labelsOf (const std::vector<PresetListItem>& items)
{
    juce::StringArray labels;
    for (const auto& item : items)
        labels.add (item.label);
    return labels;
}

/** The list of the root, and how long the scan took. */
std::vector<PresetListItem> timedListOf (const juce::File& root, double& seconds)
{
    const auto start = std::chrono::steady_clock::now();
    auto list = PresetListing::listPresets (root);
    seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return list;
}

/** Far above what a list of any real folder takes: what it catches is a scan that walks off into the file system. */
constexpr double generousScanSeconds = 5.0;

/** A name as our writes give their temporary files: what the scan removes when the write that made it is gone. */
constexpr const char* staleTemporaryName = ".x.zol.0123abcd.lumo-tmp";

/** Makes the file in an open folder old, as a dead write's leftover is by the time anyone finds it. */
void makeOld (int folder, const char* name)
{
    timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = ::time (nullptr) - staleTemporaryAgeSeconds - 60;
    ASSERT_EQ (::utimensat (folder, name, times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

/** A file with a few bytes, created in an open folder, made old. */
void addOldFile (int folder, const char* name)
{
    const auto file = ::openat (folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (file, 0) << name;
    ASSERT_EQ (::write (file, "half", 4), 4);
    ::close (file);
    makeOld (folder, name);
}

/** An open folder, closed again. */
struct OpenFolder
{
    explicit OpenFolder (const juce::File& folder)
        : descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~OpenFolder()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }
    const int descriptor;
};

/** levels folders "d" one inside the other in folder; the deepest one, open. */
int nestFolders (int folder, int levels)
{
    auto current = ::dup (folder);
    for (int level = 0; level < levels && current >= 0; ++level)
    {
        if (::mkdirat (current, "d", 0755) != 0)
        {
            ::close (current);
            return -1;
        }
        const auto next = ::openat (current, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close (current);
        current = next;
    }
    return current;
}

std::vector<PresetListItem> itemsFor (std::initializer_list<const char*> references)
{
    std::vector<PresetListItem> items;
    for (const auto* reference : references)
        items.push_back ({ reference, reference, PresetListing::isFactoryPresetReference (reference) });
    return items;
}

/** A preset root in a temporary folder, filled file by file. */
class PresetRoot : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // by the bytes of each name: some tests lay out names that are not UTF-8
        lumo::test::bytenames::removeTree (root.getFullPathName().toStdString());
        lumo::test::bytenames::removeTree (outside.getFullPathName().toStdString());
    }

    /** A preset file named by its bytes below the root. */
    void addBytes (const std::string& relativePath)
    {
        ASSERT_TRUE (lumo::test::bytenames::writeFile (lumo::test::bytenames::pathIn (root, relativePath),
                                                       "<PARAMETERS_LUMO/>"));
    }

    void add (const juce::String& relativePath)
    {
        const auto file = root.getChildFile (relativePath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("<PARAMETERS_LUMO/>"));
    }

    void link (const juce::String& relativePath, const juce::File& target)
    {
        const auto file = root.getChildFile (relativePath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    }

    juce::File root = juce::File::createTempFile ("lumo-presets");
    juce::File outside = juce::File::createTempFile ("lumo-outside"); // a folder of the user's beside the preset root
};
} // namespace

TEST_F (PresetRoot, ScanListsZolFilesInNaturalOrderAndSkipsEverythingElse)
{
    for (const auto* path : { "Factory/B.zol",
                              "Factory/a10.zol",
                              "Factory/a9.zol",
                              "Factory/Default.zol",
                              "User/Drums/Kick.zol",
                              "User/Vox.zol",
                              "User/Upper.ZOL",
                              "User/.Hidden.zol",
                              "Loose.zol",
                              "User/notes.txt",
                              "User/Thing.zolx",
                              "User/zol",
                              ".Zolvex-shipped.txt" })
        add (path);
    ASSERT_TRUE (root.getChildFile ("User/Empty").createDirectory().wasOk());

    const auto list = PresetListing::listPresets (root);

    EXPECT_EQ (referencesOf (list),
               juce::StringArray ({ "Factory/a9",
                                    "Factory/a10",
                                    "Factory/B",
                                    "Factory/Default",
                                    "Loose",
                                    "User/.Hidden",
                                    "User/Drums/Kick",
                                    "User/Upper.ZOL",
                                    "User/Vox" }));
    EXPECT_EQ (labelsOf (list), referencesOf (list)); // the whole reference until grouped
    for (const auto& item : list)
        EXPECT_EQ (item.isFactory, item.reference.startsWith ("Factory/")) << item.reference;
}

// Each entry knows the file it stands for and the folder it was found in, by device and inode: through a link the
// user made, the folder it leads to; and for two files a reference names alike, the one the reference finds.
TEST_F (PresetRoot, EachEntryKnowsTheFileItStandsForAndItsFolder)
{
    for (const auto* path : { "Factory/Default.zol", "User/Kick.ZOL", "User/Kick.ZOL.zol", "User/Sub/Vox.zol" })
        add (path);
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("Mine.zol").replaceWithText ("<PARAMETERS_LUMO/>"));
    link ("User/Linked", outside);

    const auto list = PresetListing::listPresets (root);
    EXPECT_EQ (referencesOf (list),
               juce::StringArray ({ "Factory/Default", "User/Kick.ZOL", "User/Linked/Mine", "User/Sub/Vox" }));

    for (const auto& item : list)
    {
        SCOPED_TRACE (item.reference);
        const auto file = root.getChildFile (item.reference + ".zol");
        struct stat named = {}, folder = {};
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &named), 0);
        ASSERT_EQ (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &folder), 0);
        EXPECT_TRUE (item.identity.file == (FolderIdentity { named.st_dev, named.st_ino }));
        EXPECT_TRUE (item.identity.folder == (FolderIdentity { folder.st_dev, folder.st_ino }));
    }
}

TEST_F (PresetRoot, LinkedFoldersAreListedAndEveryRealFolderOnlyOnce)
{
    for (const auto* path : { "Mine/Kick.zol", "Mine/Drums/Snare.zol", "Shipped/Default.zol" })
    {
        const auto file = outside.getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("<PARAMETERS_LUMO/>"));
    }

    link ("User", outside.getChildFile ("Mine"));             // the user keeps presets in a synced folder
    link ("Factory", outside.getChildFile ("Shipped"));       // and the factory folder elsewhere too
    link ("User/Drums/Again", outside.getChildFile ("Mine")); // a loop back to a parent
    link ("User/Sounds", root);                               // a loop back to the root
    link ("Aaa/ToFactory", root.getChildFile ("Factory"));    // a second road, met first in name order
    add ("Aaa/Own.zol");
    link ("User/Alias.zol", outside.getChildFile ("Shipped/Default.zol")); // a file is a file

    EXPECT_EQ (referencesOf (PresetListing::listPresets (root)),
               juce::StringArray ({ "Aaa/Own", "Factory/Default", "User/Alias", "User/Drums/Snare", "User/Kick" }));
}

TEST_F (PresetRoot, LinksOutOfTheRootAreListedInTimeAndNothingIsRemovedThere)
{
    const auto outsideTemporary = outside.getChildFile ("Kept").getChildFile (staleTemporaryName);
    ASSERT_TRUE (outsideTemporary.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (outsideTemporary.replaceWithText ("half a preset"));
    ASSERT_TRUE (lumo::test::makeStale (outsideTemporary)); // kept for where it is, not for its age
    ASSERT_TRUE (outside.getChildFile ("Kept/Far.zol").replaceWithText ("<PARAMETERS_LUMO/>"));

    // A preset in a folder of /dev, which the scan must not list even though the link leads there.
    const auto deviceFolder = juce::File ("/dev/shm").getNonexistentChildFile ("lumo-scan", "");
    struct RemoveDeviceFolder
    {
        juce::File folder;
        ~RemoveDeviceFolder() { (void) folder.deleteRecursively(); }
    } removeDeviceFolder { deviceFolder };
    const auto devicePresetLaidOut = deviceFolder.createDirectory().wasOk()
                                     && deviceFolder.getChildFile ("Probe.zol").replaceWithText ("<PARAMETERS_LUMO/>");

    struct Case
    {
        const char* name;
        juce::String linkTarget; // where User/Linked leads, beside User/Out that leads to the folder outside
        bool listedThere;
    };
    const Case cases[] = {
        { "nothing more", {}, false },
        { "the process's own folder in /proc", "/proc/self", false },
        { "/sys", "/sys", false },
        { "a folder with a preset in /dev", deviceFolder.getFullPathName(), false },
        { "the root of the file system", "/", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.linkTarget.startsWith ("/dev/") && ! devicePresetLaidOut)
            continue; // no shared memory folder here
        ASSERT_TRUE (root.deleteRecursively());
        add ("User/Mine.zol");
        add (juce::String ("User/") + staleTemporaryName); // inside the root: removed
        ASSERT_TRUE (lumo::test::makeStale (root.getChildFile ("User").getChildFile (staleTemporaryName)));
        link ("User/Out", outside);
        if (c.linkTarget.isNotEmpty())
            link ("User/Linked", juce::File (c.linkTarget));

        double seconds = 0.0;
        const auto references = referencesOf (timedListOf (root, seconds));

        EXPECT_LT (seconds, generousScanSeconds);
        EXPECT_TRUE (outsideTemporary.existsAsFile()) << "removed through the link";
        EXPECT_FALSE (root.getChildFile ("User").getChildFile (staleTemporaryName).exists());
        EXPECT_TRUE (references.contains ("User/Mine"));
        EXPECT_TRUE (references.contains ("User/Out/Kept/Far")); // the folder outside is still listed
        if (! c.listedThere)
        {
            for (const auto& reference : references)
                EXPECT_FALSE (reference.startsWith ("User/Linked/")) << reference;
        }
    }
}

TEST_F (PresetRoot, AThousandNestedFoldersListInTimeDownToTheDepthBound)
{
    constexpr int levels = 1000;
    auto folder = root.getChildFile ("User");
    for (int level = 0; level < levels; ++level, folder = folder.getChildFile ("d"))
    {
        ASSERT_TRUE (folder.createDirectory().wasOk()) << level;
        ASSERT_TRUE (folder.getChildFile ("P.zol").replaceWithText ("<PARAMETERS_LUMO/>")) << level;
    }

    double seconds = 0.0;
    const auto references = referencesOf (timedListOf (root, seconds));

    EXPECT_LT (seconds, generousScanSeconds);
    EXPECT_TRUE (references.contains ("User/P"));
    EXPECT_TRUE (references.contains ("User/d/d/d/P"));
    EXPECT_LT (references.size(), 20) << "the bottom of the nest was listed";
}

TEST_F (PresetRoot, ACutScanListsWhatItMetFirstAndSaysWhy)
{
    using namespace PresetScanBounds;
    const auto nest = [this] (int levels) {
        juce::String folder ("User");
        for (int level = 0; level < levels; ++level, folder += "/d")
            add (folder + "/P.zol");
    };
    struct Case
    {
        const char* name;
        std::function<void()> layOut;
        PresetScanCut cut;
        int fewestListed, mostListed;
        const char* metFirst; // a preset the walk meets before the bound cuts it
    };
    const Case cases[] = {
        { "within every bound",
          [&] { nest (deepestFolderBelowTopFolders + 1); },
          PresetScanCut::none,
          deepestFolderBelowTopFolders + 1,
          deepestFolderBelowTopFolders + 1,
          "User/P" },
        { "folders nested deeper than the bound",
          [&] { nest (deepestFolderBelowTopFolders + 3); },
          PresetScanCut::tooDeep,
          deepestFolderBelowTopFolders + 1,
          deepestFolderBelowTopFolders + 1,
          "User/P" },
        { "more presets than a list holds",
          [this] {
              for (int i = 0; i <= presetsListed; ++i)
                  add ("User/P" + juce::String (i) + ".zol");
          },
          PresetScanCut::tooManyPresets,
          presetsListed,
          presetsListed,
          "User/P0" },
        { "more folders than a scan enters",
          [this] {
              add ("User/Top.zol");
              for (int i = 0; i <= foldersEntered; ++i)
                  add ("User/F" + juce::String (i) + "/K.zol");
          },
          PresetScanCut::tooManyFolders,
          foldersEntered - 3, // the root and User are folders too
          foldersEntered,
          "User/Top" },
        { "more entries than a scan reads",
          [this] {
              add ("User/Mine.zol");
              const auto many = root.getChildFile ("User/Many");
              ASSERT_TRUE (many.createDirectory().wasOk());
              for (int i = 0; i <= entriesRead; ++i)
                  ASSERT_TRUE (many.getChildFile ("n" + juce::String (i)).create().wasOk());
          },
          PresetScanCut::tooManyEntries,
          1,
          1,
          "User/Mine" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (root.deleteRecursively());
        c.layOut();

        const auto start = std::chrono::steady_clock::now();
        const auto scan = PresetListing::scanPresetList (root);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const auto references = referencesOf (scan.items);

        EXPECT_LT (seconds, generousScanSeconds);
        EXPECT_EQ (scan.cut, c.cut);
        EXPECT_GE (references.size(), c.fewestListed);
        EXPECT_LE (references.size(), c.mostListed);
        EXPECT_TRUE (references.contains (c.metFirst));
        auto unique = references;
        unique.removeDuplicates (false);
        EXPECT_EQ (unique.size(), references.size());
    }
}

TEST_F (PresetRoot, AWriteKilledBeforeItsRenameIsNeverListedAndTheScanRemovesIt)
{
    add ("User/Vox.zol");
    ASSERT_TRUE (lumo::test::killWriteBeforeRename (root.getChildFile ("User/Vox.zol"), "<PARAMETERS_LUMO/>"));
    ASSERT_TRUE (lumo::test::killWriteBeforeRename (root.getChildFile ("User/New.zol"), "<PARAMETERS_LUMO/>"));
    ASSERT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles), 3);

    // Fresh, the leftovers may as well belong to saves in progress elsewhere; once old, they are dead writes'.
    EXPECT_EQ (referencesOf (PresetListing::listPresets (root)), juce::StringArray ({ "User/Vox" }));
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles), 3);
    for (const auto& file : root.getChildFile ("User").findChildFiles (juce::File::findFiles, false, ".*"))
        ASSERT_TRUE (lumo::test::makeStale (file));

    EXPECT_EQ (referencesOf (PresetListing::listPresets (root)), juce::StringArray ({ "User/Vox" }));
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (PresetRoot, AFolderExchangedForALinkWhileTheListScansLeavesWhatLiesOutsideAlone)
{
    // Old leftovers named as our writes name their temporary files: one outside, where a link leads, and one in a
    // folder of the user's, laid anew before each scan, wherever that folder's name is at the moment.
    const auto kept = outside.getChildFile ("Kept");
    ASSERT_TRUE (kept.createDirectory().wasOk());
    const OpenFolder keptFolder (kept);
    addOldFile (keptFolder.descriptor, staleTemporaryName);
    add ("User/Sub/Mine.zol");
    link ("User/Sub Elsewhere", kept);
    const OpenFolder sub (root.getChildFile ("User/Sub"));
    ASSERT_GE (sub.descriptor, 0);

    constexpr int scans = 3000;
    int removedInside = 0, removedOutside = 0;
    long exchanges = 0;
    {
        const lumo::test::NameExchanger exchanger (
            root.getChildFile ("User/Sub"), root.getChildFile ("User/Sub Elsewhere"), std::chrono::microseconds (300));
        for (int scan = 0; scan < scans; ++scan)
        {
            addOldFile (sub.descriptor, staleTemporaryName);
            (void) PresetListing::listPresets (root);

            struct stat info = {};
            if (::fstatat (sub.descriptor, staleTemporaryName, &info, AT_SYMLINK_NOFOLLOW) != 0)
                ++removedInside;
            if (::fstatat (keptFolder.descriptor, staleTemporaryName, &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                ++removedOutside;
                addOldFile (keptFolder.descriptor, staleTemporaryName); // counted; laid again for the next scan
            }
        }
        exchanges = exchanger.exchanges();
        ASSERT_TRUE (exchanger.worked());
    }
    RecordProperty ("exchanges", (int) exchanges);
    RecordProperty ("removedOutside", removedOutside);
    std::printf ("%d of %d scans removed the file outside\n", removedOutside, scans);

    EXPECT_EQ (removedOutside, 0) << "removed through the link";
    EXPECT_GT (removedInside, 0); // the clean-up itself still works in the user's folder
}

TEST_F (PresetRoot, FiveHundredLinksToFoldersAThousandDeepListWithinTheScansBound)
{
    // 500 folders side by side at the bottom of a nest 1,000 deep outside the root, a preset in each, and a link to
    // each in User/.
    constexpr int links = 500;
    constexpr int depth = 1000;
    ASSERT_TRUE (outside.createDirectory().wasOk());
    add ("User/Mine.zol");
    {
        const OpenFolder top (outside);
        const auto bottom = nestFolders (top.descriptor, depth - 1);
        ASSERT_GE (bottom, 0);
        for (int i = 0; i < links; ++i)
        {
            const auto name = "s" + juce::String (i);
            ASSERT_EQ (::mkdirat (bottom, name.toRawUTF8(), 0755), 0);
            const auto preset = ::openat (bottom, (name + "/P.zol").toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE (preset, 0);
            ::close (preset);
        }
        ::close (bottom);
    }
    const auto bottomPath = outside.getFullPathName() + juce::String::repeatedString ("/d", depth - 1);
    for (int i = 0; i < links; ++i)
        link ("User/L" + juce::String (i), juce::File (bottomPath + "/s" + juce::String (i)));

    double seconds = 0.0;
    const auto references = referencesOf (timedListOf (root, seconds));
    RecordProperty ("seconds", juce::String (seconds, 3).toStdString());
    std::printf ("%d links to folders %d deep: listed in %.3f s\n", links, depth, seconds);

    EXPECT_LT (seconds, 1.0);
    EXPECT_TRUE (references.contains ("User/Mine"));
    for (int i = 0; i < links; ++i)
        EXPECT_TRUE (references.contains ("User/L" + juce::String (i) + "/P")) << i;
}

TEST (PresetListingBesideASave, AnotherInstancesScanNeverFailsASave)
{
    // Two instances on one preset folder: one saves a preset over and over while the other's window lists the
    // presets, as often as it can.
    lumo::test::ScopedHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor saving, listing;
    ASSERT_NE (saving.getPresetManager(), nullptr);
    ASSERT_NE (listing.getPresetManager(), nullptr);
    const auto root = listing.getPresetManager()->getPresetRoot();

    std::atomic<bool> saved { false };
    std::atomic<int> scans { 0 };
    std::thread lister ([&] {
        while (! saved)
        {
            (void) PresetListing::listPresets (root);
            ++scans;
        }
    });

    constexpr int saves = 2000;
    int failed = 0;
    juce::String firstFailure;
    for (int i = 0; i < saves; ++i)
    {
        juce::String shown;
        const auto result = saving.getPresetManager()->savePreset ("Mine", shown);
        if (! result.wasOk() && failed++ == 0)
            firstFailure = result.message;
    }
    saved = true;
    lister.join();
    RecordProperty ("scans", scans.load());
    RecordProperty ("failedSaves", failed);
    std::printf ("%d of %d saves failed beside %d scans\n", failed, saves, scans.load());

    EXPECT_EQ (failed, 0) << "of " << saves << " saves, the first: " << firstFailure;
    EXPECT_GT (scans.load(), 0);
    EXPECT_EQ (lumo::test::fileNamesIn (root.getChildFile ("User")), juce::StringArray ("Mine.zol"));
}

// Names from an archive made on an older system, in Latin-1 or broken UTF-8: each is left out, with all below it, and
// the scan reads no byte beyond a name (the sanitizer builds check that) and removes no file of such a name.
TEST_F (PresetRoot, NamesThatAreNotUtf8AreLeftOutWithAllBelowThem)
{
    const std::string sixtyLatin1Bytes (60, '\xfc');
    for (const auto& path : { std::string ("User/Fine.zol"),
                              std::string ("User/M\xfcller/Lead.zol"),
                              std::string ("User/Caf\xe9.zol"),
                              std::string ("User/x\xfe.zol"),
                              std::string ("User/\xa9 2019.zol"),
                              std::string ("User/\x80 Lead from an old archive.zol"),
                              "User/" + sixtyLatin1Bytes + "/Lead.zol",
                              "User/" + sixtyLatin1Bytes + ".zol",
                              std::string ("User/Deep/\xc0\xaf.zol"),
                              std::string ("Factory/\xed\xa0\x80.zol"),
                              std::string ("\xf4\x90\x80\x80.zol"),
                              std::string ("User/Stale/\xb0.zol") })
        addBytes (path);
    add (juce::String ("User/Stale/") + staleTemporaryName); // beside a name that is not UTF-8
    ASSERT_TRUE (lumo::test::bytenames::makeFolders (lumo::test::bytenames::pathIn (root, "Linked")));
    ASSERT_EQ (symlink (lumo::test::bytenames::pathIn (root, "User/M\xfcller").c_str(),
                        lumo::test::bytenames::pathIn (root, "Linked/ToLatin1").c_str()),
               0); // a link of a fine name into a folder that is not: listed through the link
    addBytes ("User/M\xfcller/" + std::string (staleTemporaryName));

    // The clean-up of temporaries runs beside such names without reading them; whether it removes a temporary is
    // its own business. Everything else stays as it was.
    const auto everythingButTemporaries = [this] {
        auto tree = lumo::test::bytenames::treeOf (root.getFullPathName().toStdString());
        tree.erase (std::remove_if (
                        tree.begin(),
                        tree.end(),
                        [] (const std::string& line) { return line.find (staleTemporaryName) != std::string::npos; }),
                    tree.end());
        return tree;
    };
    const auto before = everythingButTemporaries();

    EXPECT_EQ (referencesOf (PresetListing::listPresets (root)),
               juce::StringArray ({ "Linked/ToLatin1/Lead", "User/Fine" }));
    EXPECT_EQ (everythingButTemporaries(), before);
}

// The list shows only what a reference leads back to: names a reference would trim, split or refuse are left out,
// and every reference is listed once.
TEST_F (PresetRoot, NamesAReferenceCannotCarryAreLeftOut)
{
    for (const auto* path : { "User/dot..dot.zol",
                              "User/trail .zol",
                              "User/ lead.zol",
                              "User/back\\slash.zol",
                              "User/a:b.zol",
                              "User/.zol",
                              "User/...zol",
                              "User/Folder /Inside.zol",
                              "User/Kick.ZOL",
                              "User/Kick.ZOL.zol",
                              "User/Twin.zol",
                              "Twin.zol",
                              "Loose.zol" })
        add (path);

    EXPECT_EQ (referencesOf (PresetListing::listPresets (root)),
               juce::StringArray ({ "Loose", "User/dot..dot", "User/Kick.ZOL", "User/Twin" }));
}

// What counts as white space at the ends of a name does not hang on the locale, which a host may change between a
// scan and a click: the same files are listed under any locale, and none a reference would trim.
TEST_F (PresetRoot, TheSameListUnderEveryLocale)
{
    for (const auto* path : { "User/Ideographic\xe3\x80\x80.zol",  // U+3000
                              "User/\xe2\x80\xa8Separated.zol",    // U+2028
                              "User/Ogham\xe1\x9a\x80/Inside.zol", // U+1680
                              "User/Em\xe2\x80\x83.zol",           // U+2003
                              "User/NoBreak\xc2\xa0.zol",          // U+00A0 is a character, not white space
                              "User/Kept.zol" })
        addBytes (path);

    const juce::StringArray expected { "User/Kept", juce::String (juce::CharPointer_UTF8 ("User/NoBreak\xc2\xa0")) };

    for (const auto* locale : { "C", "C.UTF-8" })
    {
        SCOPED_TRACE (locale);
        lumo::test::ScopedLocale scoped (locale);
        if (! scoped.isActive())
            GTEST_SKIP() << "no locale " << locale << " on this system";

        EXPECT_EQ (referencesOf (PresetListing::listPresets (root)).joinIntoString (" | "),
                   expected.joinIntoString (" | "));
    }
}

TEST_F (PresetRoot, AMissingRootIsCreatedAndListsNothing)
{
    const auto missing = root.getChildFile ("Zolvex/LUMO/Presets");
    EXPECT_TRUE (PresetListing::listPresets (missing).empty());
    EXPECT_TRUE (missing.isDirectory());

    EXPECT_TRUE (PresetListing::listPresets (juce::File()).empty());

    add ("File");
    EXPECT_TRUE (PresetListing::listPresets (root.getChildFile ("File")).empty()); // a file where the root should be
}

TEST (PresetListing, FactoryTestAndSplit)
{
    struct Case
    {
        const char* reference;
        bool isFactory;
        bool splits;
        const char* folder;
        const char* leaf;
    };
    const Case cases[] = {
        { "Factory/Default", true, true, "Factory", "Default" },
        { "User/Drums/Kick", false, true, "User", "Kick" },
        { "user/Vox", false, true, "user", "Vox" },
        { "USER/Vox", false, true, "USER", "Vox" },
        { "Drums/Kick", true, true, "Drums", "Kick" }, // any folder but User holds factory presets
        { "Factory\\Default", true, false, "", "" },   // a backslash counts as '/' for the factory test only
        { "Loose", false, false, "", "" },
        { "/Lead", true, false, "", "" },
        { "Trail/", true, false, "", "" },
        { "Deep/Trail/", true, false, "", "" },
        { "", false, false, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reference);
        EXPECT_EQ (PresetListing::isFactoryPresetReference (c.reference), c.isFactory);
        juce::String folder, leaf;
        EXPECT_EQ (PresetListing::splitPresetReference (c.reference, folder, leaf), c.splits);
        if (c.splits)
        {
            EXPECT_EQ (folder, c.folder);
            EXPECT_EQ (leaf, c.leaf);
        }
        EXPECT_EQ (PresetListing::displayNameOf (c.reference), c.splits ? juce::String (c.leaf) : c.reference);
    }
}

TEST (PresetListing, GroupsByFolderWithDefaultFirstInFactoryOnly)
{
    const auto list = itemsFor ({ "Factory/a10",
                                  "Factory/a9",
                                  "Factory/B",
                                  "Factory/Default",
                                  "factory/A",
                                  "factory/Default",
                                  "User/Drums/Kick",
                                  "User/vox",
                                  "User/Bass",
                                  "Zed",
                                  "alpha",
                                  "Drums/Snare" });
    const auto groups = PresetListing::groupPresetsByFolder (list);

    ASSERT_EQ (groups.folders.size(), 4u);
    EXPECT_EQ (labelsOf (groups.folders.at ("Factory")), juce::StringArray ({ "Default", "a9", "a10", "B" }));
    EXPECT_EQ (labelsOf (groups.folders.at ("factory")), juce::StringArray ({ "A", "Default" }));
    EXPECT_EQ (labelsOf (groups.folders.at ("User")), juce::StringArray ({ "Bass", "Kick", "vox" }));
    EXPECT_EQ (referencesOf (groups.folders.at ("User")),
               juce::StringArray ({ "User/Bass", "User/Drums/Kick", "User/vox" })); // the subfolder stays
    EXPECT_EQ (referencesOf (groups.looseItems), juce::StringArray ({ "alpha", "Zed" }));

    EXPECT_TRUE (groups.folders.at ("Factory").front().isFactory);
    EXPECT_TRUE (groups.folders.at ("Drums").front().isFactory);
    EXPECT_FALSE (groups.folders.at ("User").front().isFactory);

    // Factory first; the lower-case folder is not moved.
    EXPECT_EQ (PresetListing::orderedFolderNames (groups),
               juce::StringArray ({ "Factory", "Drums", "factory", "User" }));
}

TEST (PresetListing, AnEmptyListGroupsIntoTheDefaultAlone)
{
    const auto groups = PresetListing::groupPresetsByFolder ({});
    EXPECT_TRUE (groups.folders.empty());
    ASSERT_EQ (groups.looseItems.size(), 1u);
    EXPECT_EQ (groups.looseItems[0].reference, "Factory/Default");
    EXPECT_EQ (groups.looseItems[0].label, "Default");
    EXPECT_TRUE (groups.looseItems[0].isFactory);
    EXPECT_TRUE (PresetListing::orderedFolderNames (groups).isEmpty());
}

TEST (PresetListing, StepsWrapAroundInListOrder)
{
    const auto list = itemsFor ({ "Factory/a9", "Factory/a10", "Factory/B", "Factory/Default" });
    struct Case
    {
        const char* current;
        int direction;
        int expected;
    };
    const Case cases[] = {
        { "Factory/a10", 1, 2 },     { "Factory/a10", -1, 0 },
        { "Factory/Default", 1, 0 }, // ">" on the last loads the first
        { "Factory/a9", -1, 3 },     // "<" on the first loads the last
        { "User/Gone", 1, 1 },       // missing: counts as the first
        { "User/Gone", -1, 3 },      { "", 1, 1 },
        { "factory/b", 1, 1 }, // exact match only
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetListing::stepIndex (list, c.current, c.direction), c.expected)
            << c.current << " " << c.direction;

    const auto single = itemsFor ({ "User/Only" });
    EXPECT_EQ (PresetListing::stepIndex (single, "User/Only", 1), 0);
    EXPECT_EQ (PresetListing::stepIndex (single, "User/Only", -1), 0);
    EXPECT_EQ (PresetListing::stepIndex ({}, "User/Only", 1), -1);
}
