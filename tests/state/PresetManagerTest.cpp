#include "state/PresetManager.h"

#include "plugin/LUMOAudioProcessor.h"
#include "state/FactoryPresets.h"
#include "state/PresetNames.h"
#include "tests/support/ByteNames.h"
#include "tests/support/FileModes.h"
#include "tests/support/FolderSwappedForLink.h"
#include "tests/support/ScopedHome.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace bytenames = lumo::test::bytenames;
using lumo::test::FolderSwappedForLink;

/** A path by plain text, since getChildFile would read a leading "~" as the home folder. */
juce::File literalChild (const juce::File& folder, const juce::String& relativePath)
{
    return juce::File (folder.getFullPathName() + "/" + relativePath);
}

juce::File homeFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

/** A preset file as a user or an older version may have left it. */
juce::String presetText (const juce::String& root, const juce::String& params, const juce::String& rootAttributes = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + rootAttributes + ">\n" + params + "</" + root
           + ">\n";
}

juce::String param (const juce::String& id, const juce::String& value)
{
    return "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\n";
}

class PresetStore : public ::testing::Test
{
protected:
    lumo::test::ScopedHome home; // before the processor, which creates the preset folders
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    PresetManager& presets = *processor.getPresetManager();
    juce::File root = homeFolder().getChildFile (".config/Zolvex/LUMO/Presets");
    juce::File user = root.getChildFile ("User");

    float value (const char* id)
    {
        return processor.apvts.getParameter (id)->convertFrom0to1 (processor.apvts.getParameter (id)->getValue());
    }
    float defaultOf (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    }
    void set (const char* id, float realValue)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }
    juce::File userPreset (const juce::String& fileName, const juce::String& text)
    {
        const auto file = literalChild (user, fileName);
        writeText (file, text);
        return file;
    }
};

/** Points HOME somewhere unusable for the lifetime of a test, then puts it back. */
struct ScopedUnusableHome
{
    explicit ScopedUnusableHome (const char* value) : previous (std::getenv ("HOME")) { setenv ("HOME", value, 1); }
    ~ScopedUnusableHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
    }
    juce::String previous;
};
} // namespace

TEST_F (PresetStore, ConstructionCreatesTheFoldersAndInstallsTheFactoryPresets)
{
    EXPECT_EQ (presets.getPresetRoot(), root);
    EXPECT_EQ (presets.getFactoryFolder(), root.getChildFile ("Factory"));
    EXPECT_EQ (presets.getUserFolder(), user);
    EXPECT_TRUE (user.isDirectory());
    EXPECT_EQ ((int) processor.apvts.state.getProperty ("filterOffSentinelsVersion"), 1);

    const auto factoryFiles = root.getChildFile ("Factory").findChildFiles (juce::File::findFiles, false, "*.zol");
    EXPECT_EQ (factoryFiles.size(), 20);
    juce::StringArray lines;
    lines.addLines (root.getChildFile (FactoryPresets::manifestFileName).loadFileAsString().trimEnd());
    EXPECT_EQ (lines.size(), 20);
}

TEST_F (PresetStore, ReferencesResolveInsideTheirFoldersOrNotAtAll)
{
    userPreset ("Mine.zol", "x");
    userPreset ("~Vox.zol", "x");
    userPreset ("Upper.ZOL", "x");
    userPreset ("dot..dot.zol", "x");
    userPreset ("Twice.zol.zol", "x");
    userPreset ("Both.ZOL", "x");
    userPreset ("Both.ZOL.zol", "x");
    writeText (root.getChildFile ("Loose.zol"), "x");
    writeText (root.getChildFile ("Mine.zol"), "x");

    const std::pair<const char*, juce::File> cases[] = {
        { "Factory/Default", root.getChildFile ("Factory/Default.zol") },
        { "Factory\\Default", root.getChildFile ("Factory/Default.zol") },
        { "  Factory/Default.ZOL ", root.getChildFile ("Factory/Default.zol") },
        { "Factory/Not Installed", root.getChildFile ("Factory/Not Installed.zol") }, // need not exist
        { "User/Mine", user.getChildFile ("Mine.zol") },
        { "Mine", user.getChildFile ("Mine.zol") }, // the user's before the root's
        { "~Vox", literalChild (user, "~Vox.zol") },
        { "Absent", {} },                                      // a bare name must exist
        { "Loose", root.getChildFile ("Loose.zol") },          // lying directly in the root, as the window lists it
        { "User/Upper.ZOL", user.getChildFile ("Upper.ZOL") }, // listed with its own suffix
        { "Upper.ZOL", user.getChildFile ("Upper.ZOL") },
        { "User/Upper", user.getChildFile ("Upper.zol") },   // need not exist
        { "User/Mine.ZOL", user.getChildFile ("Mine.zol") }, // ours first
        // two dots inside a name are part of it; only a folder ".." is refused
        { "User/dot..dot", user.getChildFile ("dot..dot.zol") },
        { "dot..dot", user.getChildFile ("dot..dot.zol") },
        { "User/Up..There", user.getChildFile ("Up..There.zol") }, // need not exist
        // the name the list gives a file with two suffixes, and one the list gives two files
        { "User/Twice.zol", user.getChildFile ("Twice.zol.zol") },
        { "User/Both.ZOL", user.getChildFile ("Both.ZOL.zol") },
        { "", {} },
        { "../Outside", {} },
        { "Factory/../../Outside", {} },
        { "C:/Presets/x", {} },
        { "/etc/passwd", {} },
        { "\\Factory\\Default", {} },
        { "User/..", {} },
        { "User/Sub/../../Factory/Default", {} },
    };
    for (const auto& [reference, expected] : cases)
    {
        SCOPED_TRACE (reference);
        const auto file = presets.resolvePresetFile (reference);
        EXPECT_EQ (file, expected);
        EXPECT_TRUE (file == juce::File() || file.isAChildOf (root));
    }

    // A leading "~" is a folder name here, never the user's home.
    const auto tilde = presets.resolvePresetFile ("~/Factory/x");
    EXPECT_TRUE (tilde.isAChildOf (root));
}

// A reference from a host's saved state, or one the window listed from a name in another encoding: whatever its
// text, it is read in a moment and names nothing outside the preset folders.
TEST_F (PresetStore, ReferencesOfAnyTextResolveInAMomentAndNeverOutside)
{
    ASSERT_TRUE (bytenames::writeFile (bytenames::pathIn (user, "M\xfcller/Lead.zol"), "mine"));
    ASSERT_TRUE (bytenames::writeFile (bytenames::pathIn (user, "Caf\xe9.zol"), "mine"));
    const auto before = bytenames::treeOf (root.getFullPathName().toStdString());

    const juce::juce_wchar surrogate[] = { 'U', 's', 'e', 'r', '/', 0xdc00, 'x', 0 };
    const juce::juce_wchar beyondUnicode[] = { 'U', 's', 'e', 'r', '/', 0x7fffffff, 0 };
    const juce::String references[] = {
        // as the window once listed the two files above
        juce::CharPointer_UTF8 ("User/M\xfcller/Lead"),
        juce::CharPointer_UTF8 ("User/Caf\xe9"),
        juce::CharPointer_UTF8 ("M\xfcller/Lead.zol"),
        juce::CharPointer_UTF32 (surrogate),
        juce::CharPointer_UTF32 (beyondUnicode),
        juce::String::repeatedString ("a/", 1990) + "x",         // within a path's length, deeper than any folder
        juce::String::repeatedString ("../", 100000),            // 300 kB of parent folders
        juce::String::repeatedString ("User/", 200000) + "Mine", // a megabyte
        "User/" + juce::String::repeatedString ("\\", 4000),
        "User/~/../../x",
    };
    for (const auto& reference : references)
    {
        // traced by its bytes: String's own reading is what overruns on such text
        SCOPED_TRACE (bytenames::escaped (std::string (reference.toRawUTF8()).substr (0, 40)));
        const lumo::test::Watchdog watchdog (std::chrono::seconds (5));
        const auto file = presets.resolvePresetFile (reference);
        EXPECT_FALSE (presets.deleteUserPreset (reference));
        EXPECT_FALSE (watchdog.hasFired());
        EXPECT_TRUE (file == juce::File() || file.getFullPathName().startsWith (root.getFullPathName() + "/"))
            << file.getFullPathName();
    }
    EXPECT_EQ (bytenames::treeOf (root.getFullPathName().toStdString()), before);
}

TEST_F (PresetStore, TypedNamesMapToTheUserFolderOnly)
{
    const std::pair<const char*, juce::File> cases[] = {
        { "My Preset", user.getChildFile ("My Preset.zol") },
        { " Spaced.zol ", user.getChildFile ("Spaced.zol") },
        { "~Vox", literalChild (user, "~Vox.zol") },
        { "~", literalChild (user, "~.zol") },
        { "", {} },
        { "Sub/Name", {} },
        { "a..b", {} },
        { "c:d", {} },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (presets.presetFileForName (name), expected) << name;
}

TEST_F (PresetStore, SaveReportsEachOutcomeWithItsCodeAndMessage)
{
    struct Case
    {
        const char* name;
        int code;
        juce::String message, displayName;
    };
    const Case cases[] = {
        { "My Preset", PresetSaveResult::ok, {}, "User/My Preset" },
        { " /Leading.zol", PresetSaveResult::ok, {}, "User/Leading" },
        { "~Vox", PresetSaveResult::ok, {}, "User/~Vox" },
        { "CON", PresetSaveResult::invalidName, PresetNames::invalidNameText, {} },
        { "...", PresetSaveResult::invalidName, PresetNames::invalidNameText, {} },
        { "Up..There", PresetSaveResult::invalidName, PresetNames::invalidNameText, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String displayName ("stale");
        const auto result = presets.savePreset (c.name, displayName);
        EXPECT_EQ (result.code, c.code);
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (displayName, c.displayName);
        EXPECT_EQ (presets.resolvePresetFile (displayName).getSize() > 0, c.code == PresetSaveResult::ok);
    }
    EXPECT_FALSE (homeFolder().getChildFile ("Vox.zol").exists());
    EXPECT_TRUE (literalChild (user, "~Vox.zol").existsAsFile());
}

TEST_F (PresetStore, SaveFailuresLeaveExistingFilesAlone)
{
    // A folder standing where the preset file should go: the swap fails and the folder survives.
    const auto blocking = user.getChildFile ("Blocked.zol");
    writeText (blocking.getChildFile ("inside.txt"), "keep");
    juce::String displayName;
    const auto swapFailed = presets.savePreset ("Blocked", displayName);
    EXPECT_EQ (swapFailed.code, PresetSaveResult::commitError);
    EXPECT_EQ (swapFailed.message, "Failed to replace preset target with temporary file.");
    EXPECT_EQ (blocking.getChildFile ("inside.txt").loadFileAsString(), "keep");
    EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false, "*").size(), 0); // no temporary file left

    // A file standing where the user folder should be.
    ASSERT_TRUE (user.deleteRecursively());
    writeText (user, "not a folder");
    const auto noFolder = presets.savePreset ("Anything", displayName);
    EXPECT_EQ (noFolder.code, PresetSaveResult::presetFolderError);
    EXPECT_EQ (noFolder.message, "Failed to create preset parent directory.");
    EXPECT_EQ (user.loadFileAsString(), "not a folder");
}

TEST_F (PresetStore, SavedFileHasThePresetLayout)
{
    processor.apvts.state.setProperty ("isStateA", true, nullptr);
    processor.apvts.state.setProperty ("uiInfoPanelVisible", true, nullptr);
    juce::String displayName;
    ASSERT_TRUE (presets.savePreset ("Layout", displayName).wasOk());

    const auto text = user.getChildFile ("Layout.zol").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS_LUMO"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("filterOffSentinelsVersion"), 1);
    EXPECT_TRUE (xml->getBoolAttribute ("uiInfoPanelVisible"));
    EXPECT_FALSE (xml->hasAttribute ("isStateA"));
    EXPECT_EQ (xml->getNumChildElements(), 22);
    EXPECT_NE (xml->getChildByAttribute ("id", "bypassOn"), nullptr);
}

TEST_F (PresetStore, SaveThenLoadRestoresEveryValue)
{
    const std::pair<const char*, float> values[] = {
        { "threshold", -31.5f }, { "mode", 2.0f },   { "mix", 0.25f },    { "outputLpf", 8000.0f },
        { "releaseMs", 640.0f }, { "scHpf", 55.0f }, { "trafoOn", 0.0f }, { "outputHpf", 120.0f },
    };
    for (const auto& [id, v] : values)
        set (id, v);

    juce::String displayName;
    ASSERT_TRUE (presets.savePreset ("Round Trip", displayName).wasOk());

    for (const auto& [id, v] : values)
        set (id, defaultOf (id));
    EXPECT_TRUE (presets.loadPresetFile (presets.resolvePresetFile (displayName)));

    for (const auto& [id, v] : values)
        EXPECT_NEAR (value (id), v, 1.0e-3f) << id;
}

TEST_F (PresetStore, LoadAppliesRecognisedValuesFoundAtAnyDepth)
{
    set ("mix", 0.5f);
    const auto file =
        userPreset ("Partial.zol",
                    presetText ("PARAMETERS_LUMO",
                                param ("threshold", " -24.5 ") + "  <GROUP>" + param ("tilt", "3") + "</GROUP>\n"
                                    + param ("unknownId", "7") + param ("depth", "") + param ("  drive ", "0.5")));
    EXPECT_TRUE (presets.loadPresetFile (file));

    EXPECT_NEAR (value ("threshold"), -24.5f, 1.0e-4f);
    EXPECT_NEAR (value ("tilt"), 3.0f, 1.0e-4f);
    EXPECT_NEAR (value ("drive"), 0.5f, 1.0e-4f);
    EXPECT_NEAR (value ("depth"), 0.0f, 1.0e-4f); // empty value: skipped
    EXPECT_NEAR (value ("mix"), 0.5f, 1.0e-4f);   // absent: kept as it was
}

TEST_F (PresetStore, NonFiniteValuesGiveTheParameterItsDefault)
{
    const char* texts[] = { "nan", "NaN", "inf", "-inf", "1e999" };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        set ("threshold", -30.0f);
        set ("mix", 0.3f);
        EXPECT_TRUE (presets.loadPresetFile (userPreset (
            "Broken.zol", presetText ("PARAMETERS_LUMO", param ("threshold", text) + param ("mix", text)))));
        EXPECT_EQ (value ("threshold"), defaultOf ("threshold"));
        EXPECT_EQ (value ("mix"), defaultOf ("mix"));
    }
}

TEST_F (PresetStore, NumbersWithExponentsBeyondAnyIntegerAreUnreadable)
{
    // JUCE's own reader takes the exponent into an int: "1e5000000000" overflows it (undefined behaviour, which the
    // sanitized build stops at) and "-2e4294967297" wraps to -20. Values applied one by one, and a tree that replaces
    // the state because it holds no PARAM value we know (the tree state reads any child with our id).
    const juce::String files[] = {
        presetText ("PARAMETERS_LUMO", param ("threshold", "1e5000000000") + param ("mix", "-2e4294967297")),
        presetText ("PARAMETERS_LUMO",
                    "  <OTHER id=\"threshold\" value=\"-2e4294967297\"/>\n"
                    "  <OTHER id=\"mix\" value=\"1e5000000000\"/>\n"),
    };
    for (const auto& text : files)
    {
        SCOPED_TRACE (text);
        set ("threshold", -30.0f);
        set ("mix", 0.3f);
        EXPECT_TRUE (presets.loadPresetFile (userPreset ("Exponent.zol", text)));
        EXPECT_EQ (value ("threshold"), defaultOf ("threshold"));
        EXPECT_EQ (value ("mix"), defaultOf ("mix"));
    }
}

TEST_F (PresetStore, LoadReachesParametersWhoseTreeCopyIsStale)
{
    // The tree learns of a parameter change only on its next flush; a preset value equal to the stale copy must
    // still reach the parameter.
    set ("threshold", -30.0f);
    EXPECT_TRUE (presets.loadPresetFile (
        userPreset ("Stale.zol", presetText ("PARAMETERS_LUMO", param ("threshold", "-18.00")))));
    EXPECT_NEAR (value ("threshold"), -18.0f, 1.0e-4f);
}

TEST_F (PresetStore, LoadWithoutRecognisedParametersReplacesTheStateAndKeepsItsType)
{
    set ("threshold", -30.0f);
    set ("mode", 3.0f);
    const auto file =
        userPreset ("Foreign.zol",
                    presetText ("PARAMETERS_LUMO", param ("notOurs", "1"), " uiInfoPanelVisible=\"1\" isStateA=\"0\""));
    EXPECT_TRUE (presets.loadPresetFile (file));

    EXPECT_TRUE (processor.apvts.state.hasType ("PARAMETERS_LUMO"));
    EXPECT_TRUE (processor.apvts.state.getProperty ("uiInfoPanelVisible"));
    EXPECT_FALSE (processor.apvts.state.hasProperty ("isStateA"));
    EXPECT_EQ (value ("threshold"), defaultOf ("threshold"));
    EXPECT_EQ (value ("mode"), defaultOf ("mode"));
    EXPECT_TRUE (processor.apvts.copyState().hasType ("PARAMETERS_LUMO"));
}

TEST_F (PresetStore, FilesThatAreNotOurPresetsAreNotLoadedAndChangeNothing)
{
    set ("threshold", -30.0f);
    const juce::File files[] = {
        {},
        user.getChildFile ("Missing.zol"),
        user,
        userPreset ("Garbage.zol", "not xml <<<"),
        userPreset ("Empty.zol", ""),
        userPreset ("OtherRoot.zol", presetText ("SOMETHING_ELSE", param ("threshold", "-10"))),
        userPreset ("LowerCase.zol", presetText ("parameters_lumo", param ("threshold", "-10"))),
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_FALSE (presets.loadPresetFile (file));
        EXPECT_NEAR (value ("threshold"), -30.0f, 1.0e-4f);
        EXPECT_TRUE (processor.apvts.state.hasType ("PARAMETERS_LUMO"));
    }
}

/** Lets a reader stuck in opening a FIFO go: the write end opened and closed gives it an end of file. */
void releaseFifo (const juce::File& fifo)
{
    const auto descriptor = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0)
        ::close (descriptor);
}

TEST_F (PresetStore, HostileFilesAreRefusedAtOnceAndChangeNothing)
{
    using namespace std::chrono_literals;
    const auto fifo = user.getChildFile ("Fifo.zol");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkTo = [this] (const char* name, const char* target) {
        const auto link = user.getChildFile (name);
        EXPECT_TRUE (juce::File (target).createSymbolicLink (link, true));
        return link;
    };

    // 30,000 levels, 210 kB: JUCE's parser recurses once per level
    const auto deep = juce::String::repeatedString ("<a>", 30000) + juce::String::repeatedString ("</a>", 30000);
    const auto references = [] (int count) {
        return presetText ("PARAMETERS_LUMO",
                           "  <PARAM id=\"threshold\" value=\"" + juce::String::repeatedString ("&amp;", count)
                               + "\"/>\n");
    };

    const juce::File files[] = {
        fifo,
        linkTo ("Zero.zol", "/dev/zero"),
        linkTo ("Random.zol", "/dev/urandom"),
        userPreset ("Deep.zol", presetText ("PARAMETERS_LUMO", deep)),
        userPreset ("References.zol", references (1000000)), // 5 MB: JUCE reads such a value in quadratic time
        userPreset ("Megabyte.zol", references (200000)),    // just under the bound, the value far beyond its own
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        set ("threshold", -30.0f);
        const auto start = std::chrono::steady_clock::now();
        auto loaded = true;
        {
            const lumo::test::Watchdog watchdog (5s, [&] { releaseFifo (fifo); });
            loaded = presets.loadPresetFile (file);
            EXPECT_FALSE (watchdog.hasFired());
        }
        const auto took = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start);
        RecordProperty (file.getFileNameWithoutExtension().toStdString() + "Ms",
                        juce::String (took.count(), 2).toStdString());
        EXPECT_FALSE (loaded);
        EXPECT_NEAR (value ("threshold"), -30.0f, 1.0e-4f);
    }
}

TEST_F (PresetStore, TheHeaviestPresetTheChecksLetThroughLoadsInAMoment)
{
    // seven values of 4096 references each: as much of JUCE's slow reference reading as the checks allow
    juce::String params;
    for (const auto* id : { "threshold", "mix", "tilt", "depth", "drive", "detail", "clarity" })
        params << "  <PARAM id=\"" << id << "\" value=\"" << juce::String::repeatedString ("&amp;", 4096) << "\"/>\n";
    const auto file = userPreset ("Heavy.zol", presetText ("PARAMETERS_LUMO", params));
    set ("threshold", -30.0f);

    const auto start = std::chrono::steady_clock::now();
    {
        const lumo::test::Watchdog watchdog (std::chrono::seconds (5));
        EXPECT_TRUE (presets.loadPresetFile (file));
        EXPECT_FALSE (watchdog.hasFired());
    }
    const auto took = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start);
    RecordProperty ("HeavyMs", juce::String (took.count(), 2).toStdString());
    EXPECT_EQ (value ("threshold"), defaultOf ("threshold")); // a value of ampersands is no number
}

TEST_F (PresetStore, APresetWithAByteOrderMarkOrThroughALinkStillLoads)
{
    const auto text = presetText ("PARAMETERS_LUMO", param ("threshold", "-24"));
    const auto withMark = user.getChildFile ("Marked.zol");
    ASSERT_TRUE (withMark.replaceWithText (text, false, true, nullptr)); // UTF-8 after its byte-order mark
    const auto linked = user.getChildFile ("Linked.zol");
    ASSERT_TRUE (userPreset ("Target.zol", presetText ("PARAMETERS_LUMO", param ("threshold", "-12")))
                     .createSymbolicLink (linked, true));

    set ("threshold", -30.0f);
    EXPECT_TRUE (presets.loadPresetFile (withMark));
    EXPECT_NEAR (value ("threshold"), -24.0f, 1.0e-4f);
    EXPECT_TRUE (presets.loadPresetFile (linked));
    EXPECT_NEAR (value ("threshold"), -12.0f, 1.0e-4f);
}

// Saving over a preset renames a new file over it: a preset the user kept private stays private, also when the
// preset is a link and the file it points at is the one replaced.
TEST_F (PresetStore, SavingOverAPrivatePresetKeepsItPrivate)
{
    const auto elsewhere = userPreset ("Elsewhere/Real.zol", presetText ("PARAMETERS_LUMO", {}));
    ASSERT_TRUE (elsewhere.createSymbolicLink (user.getChildFile ("Linked.zol"), true));
    const auto direct = userPreset ("Private.zol", presetText ("PARAMETERS_LUMO", {}));

    for (const auto& [name, replaced] : { std::pair { "Private", direct }, std::pair { "Linked", elsewhere } })
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (::chmod (replaced.getFullPathName().toRawUTF8(), 0600), 0);
        set ("threshold", -21.0f);
        juce::String displayName;

        ASSERT_TRUE (presets.savePreset (name, displayName).wasOk());

        EXPECT_EQ (lumo::test::permissionsOf (replaced), "0600");
        EXPECT_TRUE (replaced.loadFileAsString().contains ("-21")) << replaced.loadFileAsString();
    }
    EXPECT_TRUE (user.getChildFile ("Linked.zol").isSymbolicLink());
}

/** Counts what a host and the tree's listeners hear of one parameter. */
struct ParameterEar : juce::AudioProcessorParameter::Listener, juce::AudioProcessorValueTreeState::Listener
{
    ParameterEar (juce::AudioProcessorValueTreeState& s, const char* idToHear) : state (s), id (idToHear)
    {
        state.getParameter (id)->addListener (this);
        state.addParameterListener (id, this);
    }
    ~ParameterEar() override
    {
        state.getParameter (id)->removeListener (this);
        state.removeParameterListener (id, this);
    }
    void parameterValueChanged (int, float) override { ++hostCalls; }
    void parameterGestureChanged (int, bool) override {}
    void parameterChanged (const juce::String&, float) override { ++treeCalls; }

    juce::AudioProcessorValueTreeState& state;
    juce::String id;
    int hostCalls = 0, treeCalls = 0;
};

TEST_F (PresetStore, KeepingTheLiveBypassNeverAppliesTheFilesBypass)
{
    struct Case
    {
        const char* name;
        float liveBypass;
        juce::String params; // the file's PARAM nodes
        bool replacesState;
    };
    const Case cases[] = {
        { "bypass on, file off", 1.0f, param ("bypassOn", "0") + param ("threshold", "-12"), false },
        { "bypass off, file on", 0.0f, param ("bypassOn", "1") + param ("threshold", "-12"), false },
        { "file holds only its bypass", 1.0f, param ("bypassOn", "0"), false },
        { "no value we know, bypass on", 1.0f, param ("notOurs", "1"), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        set ("bypassOn", c.liveBypass);
        set ("threshold", -30.0f);
        const auto file = userPreset ("Bypass.zol", presetText ("PARAMETERS_LUMO", c.params));

        ParameterEar ear (processor.apvts, "bypassOn");
        EXPECT_TRUE (presets.loadPresetFile (file, PresetManager::BypassOnLoad::keepLive));
        EXPECT_EQ (value ("bypassOn"), c.liveBypass);
        EXPECT_EQ (ear.hostCalls, 0);
        EXPECT_EQ (ear.treeCalls, 0);

        const auto expectedThreshold = c.params.contains ("threshold") ? -12.0f
                                       : c.replacesState               ? defaultOf ("threshold")
                                                                       : -30.0f;
        EXPECT_NEAR (value ("threshold"), expectedThreshold, 1.0e-4f);
    }

    // Without the option the file's bypass is applied like any other value.
    set ("bypassOn", 1.0f);
    EXPECT_TRUE (
        presets.loadPresetFile (userPreset ("Off.zol", presetText ("PARAMETERS_LUMO", param ("bypassOn", "0")))));
    EXPECT_EQ (value ("bypassOn"), 0.0f);
}

TEST_F (PresetStore, DeleteRemovesOnlyExistingUserPresets)
{
    userPreset ("Mine.zol", "x");
    userPreset ("Bare.zol", "x");
    userPreset ("Sub/Deep.zol", "x");
    ASSERT_TRUE (user.getChildFile ("Folder.zol").createDirectory().wasOk());
    const auto factoryDefault = root.getChildFile ("Factory/Default.zol");

    const std::pair<const char*, bool> cases[] = {
        { "", false },
        { "Factory/Default", false },
        { "User/../Factory/Default", false },
        { "User/Missing", false },
        { "User/Folder", false },
        { "User/Mine", true },
        { "User/Mine", false }, // already gone
        { "Bare", true },
        { "User/Sub/Deep", true },
    };
    for (const auto& [reference, deleted] : cases)
        EXPECT_EQ (presets.deleteUserPreset (reference), deleted) << reference;

    EXPECT_TRUE (factoryDefault.existsAsFile());
    EXPECT_TRUE (user.getChildFile ("Folder.zol").isDirectory());
}

namespace
{
/** A folder outside the preset root with a preset of the chosen name and a file beside it, which nothing may touch. */
struct OutsideFolder
{
    juce::File folder = homeFolder().getChildFile ("Elsewhere");

    explicit OutsideFolder (bool withPreset)
    {
        writeText (folder.getChildFile ("Keep.txt"), "keep");
        if (withPreset)
            writeText (folder.getChildFile ("X.zol"), "outside");
    }

    ~OutsideFolder() { EXPECT_TRUE (folder.deleteRecursively()); }

    void expectUntouched (bool withPreset) const
    {
        EXPECT_EQ (folder.getChildFile ("Keep.txt").loadFileAsString(), "keep");
        EXPECT_EQ (folder.getChildFile ("X.zol").existsAsFile(), withPreset);
        if (withPreset)
        {
            EXPECT_EQ (folder.getChildFile ("X.zol").loadFileAsString(), "outside");
        }
    }
};
} // namespace

// The folder that holds the chosen preset becomes a link to elsewhere after the delete has checked the file and
// before it removes it: the chosen preset goes, and nothing elsewhere is touched.
TEST_F (PresetStore, ADeleteHeldWhileItsFolderIsSwappedForALinkRemovesTheChosenPresetAndNothingElsewhere)
{
    struct Case
    {
        const char* swappedFolder; // relative to the preset root
        const char* reference;
    };
    const Case cases[] = { { "User", "User/X" }, { "User/Sub", "User/Sub/X" }, { "User", "X" } };

    for (const auto& c : cases)
    {
        for (int round = 0; round < 5; ++round)
        {
            SCOPED_TRACE (juce::String (c.reference) + " round " + juce::String (round));
            const auto folder = root.getChildFile (c.swappedFolder);
            writeText (folder.getChildFile ("X.zol"), "chosen");
            const OutsideFolder outside (true);
            FolderSwappedForLink swap (folder, outside.folder);

            presets.setSeam ({ [&swap] { swap.swap(); }, {} });
            EXPECT_TRUE (presets.deleteUserPreset (c.reference));
            presets.setSeam ({});

            EXPECT_FALSE (swap.realFolder().getChildFile ("X.zol").exists());
            outside.expectUntouched (true);
        }
    }
}

// A list shows a preset as a file in a folder; a delete of that entry removes that very file or nothing, and says
// which. A link the user made among the preset folders is deleted through as before.
TEST_F (PresetStore, ADeleteOfAListedPresetRemovesTheFileTheListShowedOrNothing)
{
    const auto synced = homeFolder().getChildFile ("Synced");
    writeText (synced.getChildFile ("Linked.zol"), "mine");
    ASSERT_TRUE (synced.createSymbolicLink (user.getChildFile ("Linked"), false));

    const auto listedAs = [] (const juce::File& file) {
        return PresetFileIdentity::of (FolderHandle::open (file.getParentDirectory()), file.getFileName().toRawUTF8());
    };

    using Result = PresetManager::DeleteResult;
    struct Case
    {
        const char* name;
        const char* reference;
        std::function<void (const juce::File&)> meanwhile; // what happens to the listed file before the delete
        Result result;
        bool listedFileGone;    // no folder holds the file the list showed any more
        const char* leftAtPath; // what the reference's path leads to afterwards, if anything
    };
    const auto elsewhere = homeFolder().getChildFile ("Elsewhere");
    const Case cases[] = {
        { "unchanged", "User/Sub/X", [] (const juce::File&) {}, Result::deleted, true, nullptr },
        { "through the user's own link",
          "User/Linked/Linked",
          [] (const juce::File&) {},
          Result::deleted,
          true,
          nullptr },
        { "another file under its name",
          "User/Sub/X",
          [] (const juce::File& file) {
              ASSERT_TRUE (file.getSiblingFile ("Other.zol").replaceWithText ("other"));
              ASSERT_TRUE (file.getSiblingFile ("Other.zol").moveFileTo (file));
          },
          Result::changedOnDisk,
          true,
          "other" },
        { "its folder a link to elsewhere now",
          "User/Sub/X",
          [elsewhere] (const juce::File& file) {
              writeText (elsewhere.getChildFile ("X.zol"), "outside");
              ASSERT_TRUE (file.getParentDirectory().moveFileTo (elsewhere.getSiblingFile ("Sub.aside")));
              ASSERT_TRUE (elsewhere.createSymbolicLink (file.getParentDirectory(), false));
          },
          Result::changedOnDisk,
          false,
          "outside" },
        { "gone",
          "User/Sub/X",
          [] (const juce::File& file) { ASSERT_TRUE (file.deleteFile()); },
          Result::refused,
          true,
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = presets.resolvePresetFile (c.reference);
        if (! file.existsAsFile())
            writeText (file, "chosen");
        const auto listed = listedAs (file);
        ASSERT_TRUE (listed.isKnown());
        const auto held = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC); // keeps its inode
        ASSERT_GE (held, 0);

        c.meanwhile (file);
        EXPECT_EQ (presets.deleteListedPreset (c.reference, listed), c.result);

        struct stat info = {};
        EXPECT_EQ (::fstat (held, &info), 0);
        EXPECT_EQ (info.st_nlink == 0, c.listedFileGone);
        (void) ::close (held);
        EXPECT_EQ (file.existsAsFile(), c.leftAtPath != nullptr);
        if (c.leftAtPath != nullptr)
        {
            EXPECT_EQ (file.loadFileAsString(), c.leftAtPath);
        }

        if (elsewhere.exists())
        {
            EXPECT_EQ (elsewhere.getChildFile ("X.zol").loadFileAsString(), "outside");
            ASSERT_TRUE (user.getChildFile ("Sub").deleteFile());
            ASSERT_TRUE (elsewhere.getSiblingFile ("Sub.aside").moveFileTo (user.getChildFile ("Sub")));
            ASSERT_TRUE (elsewhere.deleteRecursively());
        }
        (void) file.deleteFile();
    }
    EXPECT_FALSE (synced.getChildFile ("Linked.zol").exists());

    // A preset the list never showed is not deleted.
    writeText (user.getChildFile ("Unlisted.zol"), "x");
    EXPECT_EQ (presets.deleteListedPreset ("User/Unlisted", {}), Result::refused);
    EXPECT_TRUE (user.getChildFile ("Unlisted.zol").existsAsFile());
}

// The user folder becomes a link to elsewhere while a save waits to rename its new contents into it: the answer says
// where the bytes are, in the folder written into under the preset's name, whatever the link leads to.
TEST_F (PresetStore, ASaveHeldAtItsRenameWhileTheUserFolderIsSwappedAnswersWhereItsBytesAre)
{
    for (const auto outsideHasPreset : { false, true })
    {
        for (int round = 0; round < 5; ++round)
        {
            SCOPED_TRACE (juce::String (outsideHasPreset ? "outside holds X" : "nothing outside") + " round "
                          + juce::String (round));
            const OutsideFolder outside (outsideHasPreset);
            FolderSwappedForLink swap (user, outside.folder);
            set ("threshold", -20.0f - (float) round);

            presets.setSeam ({ {}, [&swap] { swap.swap(); } });
            juce::String displayName;
            const auto result = presets.savePreset ("X", displayName);
            presets.setSeam ({});

            EXPECT_EQ (result.code, PresetSaveResult::ok) << result.message;
            EXPECT_EQ (displayName, "User/X");
            const auto xml = juce::XmlDocument::parse (swap.realFolder().getChildFile ("X.zol"));
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->hasTagName ("PARAMETERS_LUMO"));
            outside.expectUntouched (outsideHasPreset);
        }
    }
}

TEST (PresetStoreWithoutHome, NothingIsCreatedAndSavesReportAFolderError)
{
    const char* homes[] = { "", "/", "/nonexistent-lumo-home" };
    for (const auto* unusable : homes)
    {
        SCOPED_TRACE (unusable);
        ScopedUnusableHome home (unusable);
        const auto rootLevel = juce::File ("/.config/Zolvex");
        const auto existedBefore = rootLevel.exists();

        juce::ScopedJuceInitialiser_GUI juce;
        LUMOAudioProcessor processor;
        auto& presets = *processor.getPresetManager();

        EXPECT_EQ (presets.getPresetRoot(), juce::File());
        EXPECT_EQ (presets.resolvePresetFile ("Factory/Default"), juce::File());
        EXPECT_EQ (rootLevel.exists(), existedBefore);
        EXPECT_FALSE (juce::File ("/nonexistent-lumo-home").exists());

        juce::String displayName;
        const auto result = presets.savePreset ("Anything", displayName);
        EXPECT_EQ (result.code, PresetSaveResult::presetFolderError);
        EXPECT_TRUE (displayName.isEmpty());
    }
}
