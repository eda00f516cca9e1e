// File and folder names as users' preset folders hold them, in any encoding and spelling: every preset the list shows
// resolves to that very file, loads its values and is deleted alone; what no reference can lead back to is not shown.
#include "editor/PresetListing.h"
#include "tests/support/ByteNames.h"
#include "tests/support/ProcessorOnFreshPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace bytenames = lumo::test::bytenames;

std::string presetWithThreshold (float threshold)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS_LUMO>\n  <PARAM id=\"threshold\" value=\""
           + std::to_string (threshold) + "\"/>\n</PARAMETERS_LUMO>\n";
}

/** Device and inode: the file itself, whatever path leads to it. */
std::pair<dev_t, ino_t> identityOf (const std::string& path)
{
    struct stat info = {};
    return ::stat (path.c_str(), &info) == 0 ? std::make_pair (info.st_dev, info.st_ino)
                                             : std::make_pair (dev_t(), ino_t());
}

using PresetNamesOnDisk = lumo::test::ProcessorOnFreshPresets;

/** A file named in an open folder: one whose path is too long for the system is written and removed this way. */
struct FileInFolder
{
    std::string folder, name;

    bool write (const std::string& text) const
    {
        const auto opened = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto file =
            opened >= 0 ? ::openat (opened, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
        const auto written = file >= 0 && ::write (file, text.data(), text.size()) == (ssize_t) text.size();
        if (file >= 0)
            ::close (file);
        if (opened >= 0)
            ::close (opened);
        return written;
    }

    ~FileInFolder()
    {
        if (const auto opened = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); opened >= 0)
        {
            (void) ::unlinkat (opened, name.c_str(), 0);
            ::close (opened);
        }
    }
};
} // namespace

TEST_F (PresetNamesOnDisk, EveryListedPresetLoadsAndDeletesItsOwnFileAndNoOther)
{
    struct Entry
    {
        std::string path;      // below the preset root, as bytes
        const char* reference; // what the list shows for it, or nullptr when it is left out
    };
    const Entry entries[] = {
        { "User/Fine.zol", "User/Fine" },
        { "User/dot..dot.zol", "User/dot..dot" }, // two dots inside a name are part of it
        { "User/Kick.ZOL", nullptr },             // the reference it would get names the one below
        { "User/Kick.ZOL.zol", "User/Kick.ZOL" },
        { "User/Twice.zol.zol", "User/Twice.zol" },
        { "User/Drums/Snare.zol", "User/Drums/Snare" },
        { "User/Twin.zol", "User/Twin" },
        { "Twin.zol", nullptr }, // its bare name finds the user's Twin first
        { "Loose.zol", "Loose" },
        { "User/trail .zol", nullptr }, // a reference is trimmed: it would find "trail.zol"
        { "User/trail.zol", "User/trail" },
        { "User/back\\slash.zol", nullptr }, // a reference reads the backslash as a folder
        { "User/back/slash.zol", "User/back/slash" },
        { "User/Caf\xe9.zol", nullptr }, // Latin-1
        { "User/M\xfcller/Lead.zol", nullptr },
        { "User/x\xfe.zol", nullptr },
        { "User/\xa9 2019.zol", nullptr }, // a continuation byte with no lead
    };

    std::map<std::string, std::string> fileOfReference;
    float value = -40.0f;
    std::map<std::string, float> thresholdOf;
    for (const auto& entry : entries)
    {
        const auto path = bytenames::pathIn (root, entry.path);
        thresholdOf[path] = value;
        ASSERT_TRUE (bytenames::writeFile (path, presetWithThreshold (value))) << bytenames::escaped (entry.path);
        value += 1.0f;
        if (entry.reference != nullptr)
            fileOfReference[entry.reference] = path;
    }

    const auto list = PresetListing::listPresets (root);
    std::map<std::string, std::string> listed;
    for (const auto& item : list)
        if (! item.reference.startsWith ("Factory/"))
            listed[item.reference.toStdString()] = {};
    ASSERT_EQ (listed.size(), fileOfReference.size());

    for (const auto& [reference, path] : fileOfReference)
    {
        SCOPED_TRACE (reference);
        ASSERT_EQ (listed.count (reference), 1u);

        const auto file = presets.resolvePresetFile (juce::String (juce::CharPointer_UTF8 (reference.c_str())));
        EXPECT_EQ (identityOf (file.getFullPathName().toStdString()), identityOf (path));
        ASSERT_TRUE (presets.loadPresetFile (file));
        EXPECT_NEAR (threshold(), thresholdOf[path], 1.0e-3f);
    }

    // Deleting a user preset by the reference the list gave removes that file and nothing else.
    const auto rootPath = root.getFullPathName().toStdString();
    for (const auto& [reference, path] : fileOfReference)
    {
        if (reference.rfind ("User/", 0) != 0)
            continue;

        SCOPED_TRACE (reference);
        auto expected = bytenames::treeOf (rootPath);
        const auto line = path.substr (rootPath.size() + 1) + " = " + presetWithThreshold (thresholdOf[path]);
        ASSERT_EQ (std::count (expected.begin(), expected.end(), line), 1);
        expected.erase (std::find (expected.begin(), expected.end(), line));

        EXPECT_TRUE (presets.deleteUserPreset (juce::String (juce::CharPointer_UTF8 (reference.c_str()))));
        EXPECT_EQ (bytenames::treeOf (rootPath), expected);
    }
}

// Presets are loaded by their path: one whose path is longer than the system takes is left out of the list, while
// one a byte shorter, at the very limit, is listed and loads. Below a home folder deep enough, eight folders of the
// user's reach the limit.
TEST (PresetNamesOnDiskAtThePathLimit, NoListedPresetHasAPathTheSystemCannotOpen)
{
    lumo::test::ScopedHome home;
    constexpr size_t rootBytes = 2000, longestPath = 4095; // PATH_MAX, 4096, counts the terminating zero
    const std::string rootBelowHome = "/.config/Zolvex/LUMO/Presets";

    // A home whose preset root's path is rootBytes long: folders of 255 bytes and one of what is left.
    auto deepHome = home.getHome().getFullPathName().toStdString();
    while (deepHome.size() + rootBelowHome.size() < rootBytes)
        deepHome +=
            "/" + std::string (std::min<size_t> (255, rootBytes - deepHome.size() - rootBelowHome.size() - 1), 'h');
    ASSERT_TRUE (bytenames::makeFolders (deepHome));
    ::setenv ("HOME", deepHome.c_str(), 1); // ScopedHome puts the HOME before it back

    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    auto& presets = *processor.getPresetManager();
    const auto root = presets.getPresetRoot().getFullPathName().toStdString();
    ASSERT_EQ (root.size(), rootBytes);

    // User and eight folders of 255 bytes, the deepest the list goes
    auto folder = root + "/User";
    for (int i = 0; i < 8; ++i)
        folder += "/" + std::string (255, (char) ('a' + i));
    ASSERT_TRUE (bytenames::makeFolders (folder));
    const auto nameBytes = longestPath - folder.size() - 1;
    ASSERT_LT (nameBytes, 250u);
    const auto atTheLimit = std::string (nameBytes - 4, 'x') + ".zol";
    const auto beyond = std::string (nameBytes - 3, 'y') + ".zol";

    ASSERT_TRUE (bytenames::writeFile (folder + "/" + atTheLimit, presetWithThreshold (-31.0f)));
    const FileInFolder beyondFile { folder, beyond }; // no path leads to it; removed before the home is
    ASSERT_TRUE (beyondFile.write (presetWithThreshold (-32.0f)));

    juce::StringArray users;
    for (const auto& item : PresetListing::listPresets (presets.getPresetRoot()))
        if (item.reference.startsWith ("User/"))
            users.add (item.reference);

    const auto expected = (folder + "/" + atTheLimit).substr (root.size() + 1);
    ASSERT_EQ (users, juce::StringArray (juce::String (expected.substr (0, expected.size() - 4))));
    const auto resolved = presets.resolvePresetFile (users[0]);
    EXPECT_EQ (resolved.getFullPathName().toStdString(), folder + "/" + atTheLimit);
    ASSERT_TRUE (presets.loadPresetFile (resolved));
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("threshold")->load(), -31.0f, 1.0e-3f);
}
