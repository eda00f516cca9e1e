/*
 * Tests the factory preset installer and the helpers around it: the shipped list and its embedded
 * resources, the exact text and ranges of each embedded preset, path normalisation, and which
 * paths count as managed. The FactoryInstall tests call installShippedPresets on a fresh Presets
 * folder, which writes every shipped preset, deletes files that the old manifest names but the new
 * list does not, and rewrites the manifest. These tests show that any failed or refused write
 * stops both the deletions and the new manifest. The file also covers the atomic file writer, the
 * single resource writer and the once-per-process export.
 */
#include "state/FactoryPresets.h"

#include "engine/ParameterIds.h"
#include "plugin/LUMOAudioProcessor.h"
#include "resources/EmbeddedResources.h"
#include "state/AtomicFileWrite.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScopedHome.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
// The folder is created under whatever home directory is current, so a ScopedHome must already be
// live when this is called.
juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    EXPECT_TRUE (folder.createDirectory().wasOk());
    return folder;
}

juce::MemoryBlock embeddedPreset (const juce::String& fileName)
{
    int size = 0;
    const auto* data =
        EmbeddedResources::getNamedResource (EmbeddedResources::resourceNameForFile (fileName).toRawUTF8(), size);
    // A name with no embedded resource yields an empty block, so size checks against zero catch
    // it.
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

bool holdsEmbeddedPreset (const juce::File& file, const juce::String& fileName)
{
    juce::MemoryBlock contents;
    return file.loadFileAsData (contents) && contents == embeddedPreset (fileName);
}

void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Passing nullptr as the line ending writes the text with its line endings untouched, which
    // lets the CRLF manifest test put real CR bytes on disk.
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

using lumo::test::fileNamesIn;

class FactoryInstall : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so home is in place before root calls freshFolder.
    lumo::test::ScopedHome home;
    juce::File root = freshFolder ("Presets");
    juce::File manifest = root.getChildFile (FactoryPresets::manifestFileName);

    ShippedPresetReport install()
    {
        return FactoryPresets::installShippedPresets (root, FactoryPresets::makeShippedPresetList());
    }
};
} // namespace

TEST (FactoryPresets, EveryShippedPresetAndTypefaceIsEmbeddedUnderItsName)
{
    const auto entries = FactoryPresets::makeShippedPresetList();
    // The indices checked here pin the list's order as well as its length.
    ASSERT_EQ (entries.size(), 20u);
    EXPECT_EQ (entries[0].resourceFileName, "808 Texture.zol");
    EXPECT_EQ (entries[3].relativePath, "Factory/Default.zol");
    EXPECT_EQ (entries[19].resourceFileName, "Vocal Push.zol");

    juce::StringArray originals;
    for (int i = 0; i < EmbeddedResources::getNumNamedResources(); ++i)
        originals.add (EmbeddedResources::getOriginalFilename (i));

    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.resourceFileName);
        EXPECT_EQ (entry.relativePath, "Factory/" + entry.resourceFileName);
        EXPECT_TRUE (originals.contains (entry.resourceFileName));
        EXPECT_GT (embeddedPreset (entry.resourceFileName).getSize(), 0u);
    }

    for (const auto* font : { "MontserratMedium.ttf", "MontserratBold.ttf", "MontserratLight.ttf", "JostBlack.ttf" })
    {
        SCOPED_TRACE (font);
        EXPECT_TRUE (originals.contains (font));
        int size = 0;
        const auto* data =
            EmbeddedResources::getNamedResource (EmbeddedResources::resourceNameForFile (font).toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        // The size must exceed 4 so that reading a 32-bit word on the next lines stays inside the
        // data.
        ASSERT_GT (size, 4);
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (data), 0x00010000u); // a TrueType outline font
    }
}

TEST (FactoryPresets, EmbeddedPresetsHaveTheShippedLayoutAndInRangeValues)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    // The 22 parameter ids in the exact order the children must appear, checked by index.
    const char* expectedOrder[] = { "autoGainOn",   "autoRelease", "bypassOn",  "clarity",   "depth",    "detail",
                                    "detectorPeak", "drive",       "dualMono",  "inputGain", "kneeHard", "mix",
                                    "mode",         "outputGain",  "releaseMs", "safeMode",  "scHpf",    "threshold",
                                    "tilt",         "trafoOn",     "outputHpf", "outputLpf" };
    // Each value needs a decimal point followed by one or two digits, so "-18.00" and "20001.0"
    // match while "1" and "0.125" do not.
    const std::regex value ("-?[0-9]+\\.[0-9]{1,2}");

    for (const auto& entry : FactoryPresets::makeShippedPresetList())
    {
        SCOPED_TRACE (entry.resourceFileName);
        const auto text = embeddedPreset (entry.resourceFileName).toString();
        // The header must match exactly, including the blank line and the single root attribute.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                                      "<PARAMETERS_LUMO filterOffSentinelsVersion=\"1\">\n"));
        EXPECT_FALSE (text.containsChar ('\r'));

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumAttributes(), 1);
        ASSERT_EQ (xml->getNumChildElements(), 22);
        for (int i = 0; i < 22; ++i)
        {
            const auto* param = xml->getChildElement (i);
            const auto id = param->getStringAttribute ("id");
            const auto v = param->getStringAttribute ("value");
            SCOPED_TRACE (id.toStdString());
            EXPECT_EQ (id, expectedOrder[i]);
            EXPECT_TRUE (std::regex_match (v.toStdString(), value));

            const auto* parameter = processor.apvts.getParameter (id);
            ASSERT_NE (parameter, nullptr);
            const auto range = parameter->getNormalisableRange();
            // Both ends of the parameter's range are inclusive bounds for the stored value.
            EXPECT_GE (v.getFloatValue(), range.start);
            EXPECT_LE (v.getFloatValue(), range.end);
        }
        // No shipped preset may be saved with bypass on.
        EXPECT_EQ (xml->getChildByAttribute ("id", "bypassOn")->getDoubleAttribute ("value"), 0.0);
    }
}

TEST (FactoryPresets, DefaultPresetHoldsTheDefaultsWithItsOwnSidechainFilter)
{
    const auto xml = juce::parseXML (embeddedPreset ("Default.zol").toString());
    ASSERT_NE (xml, nullptr);
    // The values are compared as strings, so the number of decimals in each value is checked too.
    const std::pair<const char*, const char*> expected[] = {
        { "autoGainOn", "0.0" }, { "autoRelease", "0.0" },   { "bypassOn", "0.0" },     { "clarity", "0.00" },
        { "depth", "0.00" },     { "detail", "0.00" },       { "detectorPeak", "1.0" }, { "drive", "0.00" },
        { "dualMono", "0.0" },   { "inputGain", "0.00" },    { "kneeHard", "0.0" },     { "mix", "1.00" },
        { "mode", "0.0" },       { "outputGain", "0.00" },   { "releaseMs", "100.00" }, { "safeMode", "1.0" },
        { "scHpf", "20.0" },     { "threshold", "-18.00" },  { "tilt", "0.00" },        { "trafoOn", "1.0" },
        { "outputHpf", "0.0" },  { "outputLpf", "20001.0" },
    };
    for (const auto& [id, value] : expected)
        EXPECT_EQ (xml->getChildByAttribute ("id", id)->getStringAttribute ("value"), value) << id;
}

TEST (FactoryPresets, RelativePathsAreNormalisedAndOnlyFactoryStylePathsAreManaged)
{
    // Backslashes become slashes, surrounding spaces are trimmed, runs of separators collapse to
    // one, and leading separators are dropped.
    const std::pair<const char*, const char*> paths[] = {
        { " \\Factory\\\\Default.zol ", "Factory/Default.zol" },
        { "//Factory//Sub///x.zol", "Factory/Sub/x.zol" },
        { "Factory/Default.zol", "Factory/Default.zol" },
    };
    for (const auto& [raw, normalised] : paths)
        EXPECT_EQ (FactoryPresets::normaliseRelativePath (raw), normalised);

    // These cases show that a managed path has at least one folder and a file name, has no "." or
    // ".." segment and no drive letter, and does not start with the user folder in any letter
    // case. The folder does not have to be Factory, as "Old/Sub/Gone.zol" shows.
    const std::pair<const char*, bool> managed[] = {
        { "Factory/Default.zol", true },
        { "Old/Sub/Gone.zol", true },
        { "Default.zol", false },
        { "Factory/", false },
        { "", false },
        { "Factory/../User/x.zol", false },
        { "C:/Factory/x.zol", false },
        { "User/x.zol", false },
        { "uSER/x.zol", false },
        { "./User/x.zol", false },
        { "Factory/./x.zol", false },
        { "Factory/.", false },
    };
    for (const auto& [path, isManaged] : managed)
        EXPECT_EQ (FactoryPresets::isManagedPath (path), isManaged) << path;
}

TEST_F (FactoryInstall, FirstRunWritesEveryPresetAndANaturallySortedManifest)
{
    const auto report = install();
    EXPECT_EQ (report.missingResources, 0);
    EXPECT_EQ (report.failedWrites, 0);
    EXPECT_EQ (report.failedDeletes, 0);
    EXPECT_TRUE (report.manifestWritten);

    juce::StringArray expectedLines;
    for (const auto& entry : FactoryPresets::makeShippedPresetList())
    {
        EXPECT_TRUE (holdsEmbeddedPreset (root.getChildFile (entry.relativePath), entry.resourceFileName))
            << entry.resourceFileName;
        expectedLines.add (entry.relativePath);
    }
    // A natural sort orders the digits in names by number, which is why "Loop Enhancer 1" comes
    // before "Loop Enhancer 2".
    expectedLines.sortNatural();

    const auto text = manifest.loadFileAsString();
    // Every line, including the last, ends with a single "\n".
    EXPECT_EQ (text, expectedLines.joinIntoString ("\n") + "\n");
    EXPECT_TRUE (text.startsWith ("Factory/808 Texture.zol\nFactory/Acoustic Guitar Juice.zol\n"));
    EXPECT_TRUE (text.contains ("Factory/Loop Enhancer 1.zol\nFactory/Loop Enhancer 2.zol\n"));
    // Exactly the 20 shipped files are present, so a leftover temporary file would make the count
    // 21.
    EXPECT_EQ (fileNamesIn (root.getChildFile ("Factory")).size(), 20); // no temporary file left behind
}

TEST_F (FactoryInstall, EditedFactoryFilesAreRestoredAndUserAddedOnesStay)
{
    // The first install lays down the shipped set; the second install must then restore the edited
    // file and leave the user's new file alone.
    ASSERT_TRUE (install().manifestWritten);
    const auto edited = root.getChildFile ("Factory/Smooth.zol");
    const auto added = root.getChildFile ("Factory/My Own.zol");
    writeText (edited, "<PARAMETERS_LUMO/>");
    writeText (added, "mine");

    const auto report = install();
    EXPECT_TRUE (report.manifestWritten);
    EXPECT_TRUE (holdsEmbeddedPreset (edited, "Smooth.zol"));
    EXPECT_EQ (added.loadFileAsString(), "mine");
    // The manifest lists only shipped files, so a later install will never treat the user's file
    // as retired.
    EXPECT_FALSE (manifest.loadFileAsString().contains ("My Own"));
}

TEST_F (FactoryInstall, OldManifestDeletesOnlyRetiredFactoryFiles)
{
    // Every preset ever shipped lay directly in Factory/: a line naming anything else is no file of ours.
    const char* protectedFiles[] = { "User/Mine.zol",     "user/Mine.zol",         "USER/Mine.zol",
                                     "Loose.zol",         "Factory/Kept.zol",      "Factory/a:b.zol",
                                     "Old/Elsewhere.zol", "Factory/Sub/Deeper.zol" };
    for (const auto* path : protectedFiles)
        writeText (root.getChildFile (path), "keep");
    writeText (root.getChildFile ("Factory/Retired.zol"), "old");
    writeText (root.getChildFile ("Factory/Retired Too.zol"), "old");

    // Only the first two lines, the second in backslash form, lead to a deletion. The lines for
    // Old/, a nested Factory folder, a colon name, "." and "..", the user folder and a bare file
    // are all ignored here, even though isManagedPath accepts "Old/Sub/Gone.zol". Default is still
    // shipped, so it stays.
    writeText (manifest,
               "Factory/Retired.zol\n"
               "\\Factory\\Retired Too.zol\n"
               "Old/Elsewhere.zol\n"
               "Factory/Sub/Deeper.zol\n"
               "User/Mine.zol\n"
               "user/Mine.zol\n"
               "USER/Mine.zol\n"
               "./User/Mine.zol\n"
               "Factory/../User/Mine.zol\n"
               "Factory/./Kept.zol\n"
               "Factory/a:b.zol\n"
               "Loose.zol\n"
               "Factory/Default.zol\n"
               "Factory/Never There.zol\n");

    const auto report = install();
    // A listed file that does not exist ("Never There") is not counted as a failed delete.
    EXPECT_EQ (report.failedDeletes, 0);
    EXPECT_TRUE (report.manifestWritten);
    EXPECT_FALSE (root.getChildFile ("Factory/Retired.zol").exists());
    EXPECT_FALSE (root.getChildFile ("Factory/Retired Too.zol").exists());
    EXPECT_TRUE (root.getChildFile ("Factory/Default.zol").existsAsFile()); // still shipped
    for (const auto* path : protectedFiles)
        EXPECT_EQ (root.getChildFile (path).loadFileAsString(), "keep") << path;
    EXPECT_FALSE (manifest.loadFileAsString().contains ("Retired"));
}

TEST_F (FactoryInstall, ManifestWithCrlfLineEndsReadsLikeLf)
{
    writeText (root.getChildFile ("Factory/Retired A.zol"), "old");
    writeText (root.getChildFile ("Factory/Retired B.zol"), "old");
    // The CR is stripped from each line, so both paths match their files and both get deleted.
    writeText (manifest, "Factory/Retired A.zol\r\nFactory/Retired B.zol\r\n");

    EXPECT_TRUE (install().manifestWritten);
    EXPECT_FALSE (root.getChildFile ("Factory/Retired A.zol").exists());
    EXPECT_FALSE (root.getChildFile ("Factory/Retired B.zol").exists());
}

TEST_F (FactoryInstall, FailedWritesDeleteNothingAndKeepTheManifest)
{
    // A plain file named Factory makes every one of the 20 preset writes fail.
    writeText (root.getChildFile ("Factory"), "a file where the folder should be");
    writeText (root.getChildFile ("Old/Retired.zol"), "old");
    const juce::String oldManifest ("Old/Retired.zol\n");
    writeText (manifest, oldManifest);

    const auto report = install();
    EXPECT_EQ (report.failedWrites, 20);
    EXPECT_FALSE (report.manifestWritten);
    EXPECT_TRUE (root.getChildFile ("Old/Retired.zol").existsAsFile());
    // After failed writes, the old manifest is left byte for byte as it was rather than replaced.
    EXPECT_EQ (manifest.loadFileAsString(), oldManifest);
}

TEST_F (FactoryInstall, UnwritableRootCountsOneFailedWrite)
{
    const auto blocked = root.getChildFile ("Blocked");
    writeText (blocked, "file");
    const auto report = FactoryPresets::installShippedPresets (blocked.getChildFile ("Presets"),
                                                               FactoryPresets::makeShippedPresetList());
    // When the root itself cannot be created, the whole install counts as a single failed write
    // rather than one per preset.
    EXPECT_EQ (report.failedWrites, 1);
    EXPECT_FALSE (report.manifestWritten);
}

TEST_F (FactoryInstall, EntriesOutsideTheManagedPathsOrWithoutDataAreCounted)
{
    // The entries are one valid entry, one whose path lies outside the managed paths (counted as a
    // failed write and never written), and one with no embedded data (counted as a missing
    // resource).
    const std::vector<ShippedPresetEntry> entries = {
        { "Default.zol", "Factory/Default.zol" },
        { "Default.zol", "User/Default.zol" },
        { "Missing.zol", "Factory/Missing.zol" },
    };
    writeText (root.getChildFile ("Factory/Retired.zol"), "old");
    writeText (manifest, "Factory/Retired.zol\n");

    const auto report = FactoryPresets::installShippedPresets (root, entries);
    EXPECT_EQ (report.failedWrites, 1);
    EXPECT_EQ (report.missingResources, 1);
    EXPECT_FALSE (root.getChildFile ("User/Default.zol").exists());
    // Because a write failed, the retired file the manifest names is kept.
    EXPECT_TRUE (root.getChildFile ("Factory/Retired.zol").exists());
}

TEST (AtomicFileWrite, WritesExactBytesAndRefusesEmptyData)
{
    lumo::test::ScopedHome home;
    const auto folder = freshFolder ("Atomic");
    const auto target = folder.getChildFile ("New/Target.txt");
    const char data[] = "twelve bytes";

    // 12 is the length of "twelve bytes" without its terminating zero, so only those bytes reach
    // the file.
    EXPECT_TRUE (writeFileAtomically (target, data, 12));
    EXPECT_EQ (target.loadFileAsString(), "twelve bytes");
    // The missing New folder is created, and only the target is left in it, with no temporary file
    // beside it.
    EXPECT_EQ (fileNamesIn (target.getParentDirectory()), juce::StringArray ("Target.txt"));

    // Zero-length or null data is refused before anything touches the existing file.
    EXPECT_FALSE (writeFileAtomically (target, data, 0));
    EXPECT_FALSE (writeFileAtomically (target, nullptr, 12));
    EXPECT_EQ (target.loadFileAsString(), "twelve bytes");

    writeText (folder.getChildFile ("Blocker"), "file");
    // The writer fails when the parent path is a regular file.
    EXPECT_FALSE (writeFileAtomically (folder.getChildFile ("Blocker/Target.txt"), data, 12));
}

TEST (FactoryPresets, ResourceWriterKeepsOrReplacesAsAskedAndChecksTheSize)
{
    lumo::test::ScopedHome home;
    const auto folder = freshFolder ("Resources");
    const auto target = folder.getChildFile ("Deeper/Smooth.zol");

    // The last argument decides what happens to an existing file: false keeps it, and true
    // overwrites it with the embedded bytes.
    EXPECT_TRUE (FactoryPresets::writeResourceToFile ("Smooth.zol", target, false));
    EXPECT_TRUE (holdsEmbeddedPreset (target, "Smooth.zol"));

    writeText (target, "user edit");
    EXPECT_TRUE (FactoryPresets::writeResourceToFile ("Smooth.zol", target, false));
    EXPECT_EQ (target.loadFileAsString(), "user edit");
    EXPECT_TRUE (FactoryPresets::writeResourceToFile ("Smooth.zol", target, true));
    EXPECT_TRUE (holdsEmbeddedPreset (target, "Smooth.zol"));

    // An unknown resource name fails even when replacing is allowed.
    EXPECT_FALSE (FactoryPresets::writeResourceToFile ("Not Shipped.zol", folder.getChildFile ("x.zol"), true));
    writeText (folder.getChildFile ("Blocker"), "file");
    EXPECT_FALSE (FactoryPresets::writeResourceToFile ("Smooth.zol", folder.getChildFile ("Blocker/x.zol"), true));
}

TEST (FactoryPresets, ExportRunsOncePerProcess)
{
    lumo::test::ScopedHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor; // the first instance in any process has used up the export by now

    const auto factory = freshFolder ("Elsewhere/Factory");
    FactoryPresets::exportEmbeddedPresetFiles (factory, factory.getSiblingFile ("User"));
    // Nothing is written to the fresh folder, because the one export this process allows has
    // already run.
    EXPECT_TRUE (fileNamesIn (factory).isEmpty());
}
