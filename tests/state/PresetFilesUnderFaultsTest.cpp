// The preset store when the disk is full, a folder is read-only, folders and presets are links, or a name is long:
// every preset stays whole or as it was, and a failed save says so.
#include "state/PresetManager.h"

#include "plugin/LUMOAudioProcessor.h"
#include "resources/EmbeddedResources.h"
#include "state/FactoryPresets.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScopedHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File homeFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
juce::File presetRoot() { return homeFolder().getChildFile (".config/Zolvex/LUMO/Presets"); }

// Reads the threshold as the file holds it, not as the processor does, so a check sees exactly
// what a save wrote; the first PARAM with that id wins.
float storedThreshold (const juce::File& file)
{
    const auto xml = juce::XmlDocument::parse (file);
    if (xml != nullptr)
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "threshold")
                return (float) param->getDoubleAttribute ("value");
    // NaN for a file that does not parse or has no threshold, so any EXPECT_FLOAT_EQ against a
    // number fails instead of matching a leftover value.
    return std::numeric_limits<float>::quiet_NaN();
}

using lumo::test::fileNamesIn;

/** Every factory preset present holds exactly its embedded bytes; how many are present. */
int countWholeFactoryPresets (const juce::File& factory)
{
    auto whole = 0;
    // Absent presets are skipped and not counted; a present one must equal its embedded bytes, so
    // a partly written file still counts but fails the check with its size in the message.
    for (const auto& entry : FactoryPresets::makeShippedPresetList())
    {
        const auto file = factory.getChildFile (entry.resourceFileName);
        if (! file.exists())
            continue;

        int size = 0;
        const auto* data = EmbeddedResources::getNamedResource (
            EmbeddedResources::resourceNameForFile (entry.resourceFileName).toRawUTF8(), size);
        juce::MemoryBlock contents;
        EXPECT_TRUE (file.loadFileAsData (contents) && contents == juce::MemoryBlock (data, (size_t) size))
            << entry.resourceFileName << " holds " << file.getSize() << " bytes";
        ++whole;
    }
    return whole;
}

/** A processor with its preset store under a HOME of the test's own. */
class PresetStoreUnderFaults : public ::testing::Test
{
protected:
    // Takes the value in the parameter's own units and converts it to the normalised 0..1 range,
    // notifying the host as a user's change would.
    void set (const char* id, float realValue)
    {
        auto* p = processor->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    // The display name is dropped; callers look only at the result's code and message.
    PresetSaveResult save (const juce::String& name)
    {
        juce::String displayName;
        return processor->getPresetManager()->savePreset (name, displayName);
    }

    // The processor is built on demand, because construction installs the factory presets and a
    // test must first shape the disk it installs onto.
    void makeProcessor() { processor = std::make_unique<LUMOAudioProcessor>(); }

    lumo::test::ScopedHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<LUMOAudioProcessor> processor;
    // Declared after home, so this path is computed under the test's own HOME.
    juce::File user = presetRoot().getChildFile ("User");
};
} // namespace

TEST_F (PresetStoreUnderFaults, AFirstStartOnAFullDiskLeavesNoBrokenFactoryPresetAndTheNextStartRepairs)
{
    // A 64k filesystem over .config, too small for all 20 factory presets; where it cannot be
    // mounted the test is skipped.
    lumo::test::SmallFilesystem disk (homeFolder().getChildFile (".config"), "64k");
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();

    makeProcessor();
    const auto factory = presetRoot().getChildFile ("Factory");
    const auto firstStart = countWholeFactoryPresets (factory);
    EXPECT_LT (firstStart, 20); // the disk really was too small
    // An interrupted install leaves no manifest, and only the second start, once the disk has
    // room, must bring all 20 whole presets and the manifest.
    EXPECT_FALSE (presetRoot().getChildFile (FactoryPresets::manifestFileName).exists());
    for (const auto& name : fileNamesIn (factory))
        EXPECT_TRUE (name.endsWith (".zol")) << name; // no temporary file left either

    // The first processor goes before the disk grows, so the next one is a fresh start over the
    // same half-filled folders.
    processor.reset();
    ASSERT_TRUE (disk.resize ("1m"));
    makeProcessor();
    EXPECT_EQ (countWholeFactoryPresets (factory), 20);
    EXPECT_TRUE (presetRoot().getChildFile (FactoryPresets::manifestFileName).existsAsFile());
    processor.reset();
}

TEST_F (PresetStoreUnderFaults, ASaveOnAFullDiskKeepsTheOldPresetAndReportsAWriteError)
{
    lumo::test::SmallFilesystem disk (homeFolder().getChildFile (".config"), "1m");
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();

    makeProcessor();
    set ("threshold", -24.0f);
    ASSERT_TRUE (save ("Mine").wasOk());
    // Filled only after the first save, so Mine already holds -24 when both later saves run out of
    // space.
    disk.fill();

    set ("threshold", -12.0f);
    // Both overwriting an existing preset and creating a new one must fail at the temporary file;
    // afterwards Mine still holds -24 and the folder lists only Mine.zol, so neither Fresh nor any
    // temporary file is left.
    for (const auto* name : { "Mine", "Fresh" })
    {
        SCOPED_TRACE (name);
        const auto result = save (name);
        EXPECT_EQ (result.code, PresetSaveResult::writeError);
        EXPECT_EQ (result.message, "Failed while writing temporary preset file.");
    }
    EXPECT_FLOAT_EQ (storedThreshold (user.getChildFile ("Mine.zol")), -24.0f);
    EXPECT_EQ (fileNamesIn (user), juce::StringArray ("Mine.zol"));
    processor.reset();
}

TEST_F (PresetStoreUnderFaults, AReadOnlyFolderIsReportedAsNoWriteAccess)
{
    makeProcessor();
    set ("threshold", -24.0f);
    ASSERT_TRUE (save ("Mine").wasOk());
    const auto mine = user.getChildFile ("Mine.zol");
    // The file stays writable so the refusal comes only from the folder's 0555 mode.
    ASSERT_EQ (::chmod (mine.getFullPathName().toRawUTF8(), 0666), 0); // the file itself may be written
    ASSERT_EQ (::chmod (user.getFullPathName().toRawUTF8(), 0555), 0);

    set ("threshold", -12.0f);
    std::vector<PresetSaveResult> results;
    // Mode bits do not bind a privileged user, so the saves run as an unprivileged one; their
    // results are checked only after the folder's mode is back.
    const auto ran = lumo::test::runAsUnprivilegedUser ([&] {
        for (const auto* name : { "Mine", "Fresh" })
            results.push_back (save (name));
    });
    // Restored before the skip, so the folder is writable again whichever way the test goes on.
    ASSERT_EQ (::chmod (user.getFullPathName().toRawUTF8(), 0755), 0);
    if (! ran)
        GTEST_SKIP() << "cannot run as an unprivileged user here";

    for (const auto& result : results)
    {
        EXPECT_EQ (result.code, PresetSaveResult::noWriteAccess);
        EXPECT_EQ (result.message, "Write access denied for preset target.");
    }
    EXPECT_FLOAT_EQ (storedThreshold (mine), -24.0f);
    EXPECT_EQ (fileNamesIn (user), juce::StringArray ("Mine.zol"));
}

TEST_F (PresetStoreUnderFaults, ALinkedUserFolderIsSavedIntoAndLoadedFrom)
{
    makeProcessor();
    const auto elsewhere = homeFolder().getChildFile ("Synced Presets");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    ASSERT_TRUE (user.deleteRecursively());
    // The user folder is now a link to a folder outside the preset root.
    ASSERT_TRUE (elsewhere.createSymbolicLink (user, true));

    set ("threshold", -24.0f);
    juce::String displayName;
    ASSERT_TRUE (processor->getPresetManager()->savePreset ("Mine", displayName).wasOk());
    // The display name still names the user folder, not where the link leads.
    EXPECT_EQ (displayName, "User/Mine");
    EXPECT_FLOAT_EQ (storedThreshold (elsewhere.getChildFile ("Mine.zol")), -24.0f);
    // The save wrote through the link and did not put a real folder in its place.
    EXPECT_TRUE (user.isSymbolicLink());

    set ("threshold", -12.0f);
    auto& presets = *processor->getPresetManager();
    EXPECT_TRUE (presets.loadPresetFile (presets.resolvePresetFile (displayName)));
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("threshold")->load(), -24.0f);
}

TEST_F (PresetStoreUnderFaults, APresetThatIsALinkIsReadThroughItAndOverwritingWritesWhereItPoints)
{
    makeProcessor();
    auto& presets = *processor->getPresetManager();
    const auto real = homeFolder().getChildFile ("Shared/Vox.zol");
    set ("threshold", -24.0f);
    ASSERT_TRUE (save ("Vox").wasOk());
    ASSERT_TRUE (real.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (user.getChildFile ("Vox.zol").moveFileTo (real));
    // The preset file itself is now a link to a file outside the user folder.
    ASSERT_TRUE (real.createSymbolicLink (user.getChildFile ("Vox.zol"), true));

    set ("threshold", -12.0f);
    EXPECT_TRUE (presets.loadPresetFile (presets.resolvePresetFile ("User/Vox")));
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("threshold")->load(), -24.0f);

    set ("threshold", -6.0f);
    // Overwriting must keep the link and write into its target: the target holds -6 and its folder
    // holds only Vox.zol, so no temporary file is left beside it.
    ASSERT_TRUE (save ("Vox").wasOk());
    EXPECT_TRUE (user.getChildFile ("Vox.zol").isSymbolicLink());
    EXPECT_FLOAT_EQ (storedThreshold (real), -6.0f);
    EXPECT_EQ (fileNamesIn (real.getParentDirectory()), juce::StringArray ("Vox.zol"));
}

TEST_F (PresetStoreUnderFaults, LongNamesInManyBytesAreCutToFitAndSaved)
{
    makeProcessor();
    // Worked case: 62 emoji are 248 bytes and come back as 58, which is 232 bytes; "Mix " plus 60
    // emoji is 244 bytes and comes back with 57, 4 + 228 = 232 bytes. Both cuts end on a whole
    // character.
    const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8")); // four bytes each
    struct Case
    {
        juce::String typed, saved;
    };
    const Case cases[] = {
        { juce::String::repeatedString (emoji, 62), juce::String::repeatedString (emoji, 58) },
        { "Mix " + juce::String::repeatedString (emoji, 60), "Mix " + juce::String::repeatedString (emoji, 57) },
    };
    for (const auto& c : cases)
    {
        juce::String displayName;
        const auto result = processor->getPresetManager()->savePreset (c.typed, displayName);
        EXPECT_TRUE (result.wasOk()) << result.message;
        EXPECT_EQ (displayName, "User/" + c.saved);
        EXPECT_TRUE (user.getChildFile (c.saved + ".zol").existsAsFile());
    }
}
