// --out and --save-state never lose a file: the output is written beside its target and renamed over it only once
// complete, an output never takes the place of an input, and an output that cannot be written says why.

#include "LumoHostToolTest.h"
#include "tests/support/FileModes.h"

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lumo::test
{
namespace
{
// Each parameter is a different spelling of --out that reaches take.wav: the bare name, "./", an
// absolute path once FOLDER is replaced, a detour through "sub" and "..", a symbolic link and a
// hard link. Every spelling must be refused with exit code 2, so comparing the names as text would
// not be enough.
class SameFileTest : public LumoHostToolTest, public ::testing::WithParamInterface<const char*>
{};

TEST_P (SameFileTest, RefusesAnOutputThatIsTheInput)
{
    writeWav ("take.wav", 4800, 2, 48000.0, 16);
    // "sub" must exist for "sub/../take.wav" to resolve to take.wav.
    file ("sub").createDirectory();
    // Creates link.wav as a symbolic link pointing at take.wav; the true lets it replace anything
    // already at link.wav.
    ASSERT_TRUE (file ("take.wav").createSymbolicLink (file ("link.wav"), true));
    // A hard link makes hard.wav a second name for the same file, with no link to follow; only a
    // check on the file itself can find it.
    ASSERT_EQ (
        ::link (file ("take.wav").getFullPathName().toRawUTF8(), file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    // Taken before the run so the test can show the input's bytes came through unchanged.
    const auto before = contentsOf (file ("take.wav"));
    const auto out = juce::String (GetParam()).replace ("FOLDER", folder.getFullPathName());

    const auto result = run ({ "--in", "take.wav", "--out", out });

    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.err.contains ("names the same file as --in")) << result.err;
    EXPECT_EQ (contentsOf (file ("take.wav")), before);
}

INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    SameFileTest,
    ::testing::Values ("take.wav", "./take.wav", "FOLDER/take.wav", "sub/../take.wav", "link.wav", "hard.wav"));

// The same-file check covers --save-state as well. out.wav must not exist afterwards, so the
// refusal has to come before any render starts.
TEST_F (LumoHostToolTest, RefusesAStateSavedOverTheInput)
{
    writeWav ("take.wav", 4800, 2, 48000.0, 16);
    const auto before = contentsOf (file ("take.wav"));

    const auto result = run ({ "--in", "take.wav", "--out", "out.wav", "--save-state", "./take.wav" });

    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.err.contains ("--save-state './take.wav' names the same file as --in 'take.wav'"))
        << result.err;
    EXPECT_EQ (contentsOf (file ("take.wav")), before);
    EXPECT_FALSE (file ("out.wav").exists());
}

// An --out value that must be refused, and the text that stderr must contain when it is.
struct RefusedName
{
    const char* out;
    const char* message;
};

// Lets gtest name a failing case by its --out value instead of dumping the struct's bytes.
void PrintTo (const RefusedName& c, std::ostream* os) { *os << c.out; }

class RefusedNameTest : public LumoHostToolTest, public ::testing::WithParamInterface<RefusedName>
{};

TEST_P (RefusedNameTest, WritesNothingUnderANameThatIsNotAWavFile)
{
    // No --in is given, so the name alone must cause the refusal. For "-", the check below also
    // shows that no file called "-" appeared in the folder.
    const auto result = run ({ "--out", GetParam().out });

    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.err.contains (GetParam().message)) << result.err;
    EXPECT_FALSE (file (GetParam().out).exists());
}

INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    RefusedNameTest,
    ::testing::Values (
        RefusedName { "-", "writing to standard output is not supported: give --out FILE.wav" },
        RefusedName { "out.flac", "only WAV files are written: give --out a name ending in .wav, not 'out.flac'" },
        RefusedName { "out", "only WAV files are written: give --out a name ending in .wav, not 'out'" }));

// A name as long as the file system takes, or in an older encoding (Latin-1 from an archive), is written like any
// other: over an earlier file of that name, shown readably, and read back by --in and --load-state.
struct UnusualName
{
    // what names the test instance. option is "--out" or "--save-state" and picks both the write
    // and the read-back below.
    const char* what;
    const char* option;
    std::string name;  // as bytes
    std::string shown; // as lumo-host prints it
};

void PrintTo (const UnusualName& c, std::ostream* os) { *os << c.what; }

class UnusualNameTest : public LumoHostToolTest, public ::testing::WithParamInterface<UnusualName>
{};

TEST_P (UnusualNameTest, IsWrittenOverAnEarlierFileAndReadBack)
{
    const auto& c = GetParam();
    const auto isAudio = std::string (c.option) == "--out";
    // The path is built as bytes, because juce::File decodes names as UTF-8 and could not hold the
    // Latin-1 names.
    const auto path = pathOf (c.name);
    std::error_code error;
    // Makes the Latin-1 subfolder for "M\xfcller/take.wav". The error_code overload does not
    // throw, and for the other cases the parent is the test folder, which already exists.
    std::filesystem::create_directories (std::filesystem::path (path).parent_path(), error);
    const std::string earlier ("an earlier output");
    // Puts earlier bytes at the path, so a change afterwards proves the file was replaced rather
    // than left as it was.
    ASSERT_TRUE (writeBytesAt (path, earlier));

    // --seconds 0.1 keeps the render short. The state case sets threshold so the read-back has a
    // non-default value to find.
    const auto written = isAudio ? runWithBytes ({ "--out", c.name, "--seconds", "0.1" })
                                 : runWithBytes ({ "--save-state", c.name, "--set", "threshold=-30" });

    ASSERT_EQ (written.exitCode, 0) << written.err;
    // The summary on stdout must show the full path with the name escaped as in shown.
    EXPECT_TRUE (written.out.contains (folder.getFullPathName() + "/" + juce::String (c.shown))) << written.out;
    EXPECT_NE (contentsAt (path), juce::MemoryBlock (earlier.data(), earlier.size()));
    EXPECT_TRUE (leftoverTemporaries().isEmpty()) << leftoverTemporaries().joinIntoString (", ");

    // Reads the written file back under the same byte name. The audio case copies it to a plain
    // name. The state case prints --info, whose threshold row shows the default -18 dB and the
    // loaded -30 dB.
    const auto readBack = isAudio ? runWithBytes ({ "--in", c.name, "--out", "copy.wav" })
                                  : runWithBytes ({ "--load-state", c.name, "--info" });

    ASSERT_EQ (readBack.exitCode, 0) << readBack.err;
    EXPECT_TRUE (readBack.out.contains (isAudio ? "rendered 0.100 s" : "Compressor  -18.00 dB  -30.00 dB"))
        << readBack.out;
}

// 246 + 4 = 250 bytes and 249 + 6 = 255 bytes, the latter the longest name most Linux file systems
// take. The escaped forms use "\xNN" with two lower-case hex digits for each byte that is not
// UTF-8 and for each control byte. The last lambda names each instance by what, so what must hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    UnusualNameTest,
    ::testing::Values (
        UnusualName { "out_of_250_bytes", "--out", std::string (246, 'a') + ".wav", std::string (246, 'a') + ".wav" },
        UnusualName { "out_in_latin1", "--out", "caf\xe9.wav", "caf\\xe9.wav" },
        UnusualName { "out_in_a_latin1_folder", "--out", "M\xfcller/take.wav", "M\\xfcller/take.wav" },
        UnusualName { "state_of_255_bytes",
                      "--save-state",
                      std::string (249, 's') + ".state",
                      std::string (249, 's') + ".state" },
        UnusualName { "state_in_latin1_ending_in_a_lead_byte", "--save-state", "st\xe9", "st\\xe9" },
        // control bytes would split the summary line or act on the terminal: shown as the bytes they are
        UnusualName { "out_with_a_newline_and_an_escape", "--out", "take\n\x1b[2Jred.wav", "take\\x0a\\x1b[2Jred.wav" },
        UnusualName { "state_with_a_tab_and_a_delete", "--save-state", "st\tate\x7f", "st\\x09ate\\x7f" }),
    [] (const auto& tested) { return std::string (tested.param.what); });

// args are handed over as raw bytes. In these cases exitCode is 2 where the arguments themselves
// are refused and 1 where a named file is missing or cannot be made.
struct RefusedBytes
{
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* message; // FOLDER stands for the test's folder
};

void PrintTo (const RefusedBytes& c, std::ostream* os) { *os << c.what; }

class RefusedBytesTest : public LumoHostToolTest, public ::testing::WithParamInterface<RefusedBytes>
{};

// What is refused is named readably, each byte that is not UTF-8 as "\xNN", and nothing is written.
TEST_P (RefusedBytesTest, SaysWhyReadablyAndWritesNothing)
{
    const auto& c = GetParam();

    const auto result = runWithBytes (c.args);

    EXPECT_EQ (result.exitCode, c.exitCode);
    EXPECT_TRUE (result.err.contains (juce::String (c.message).replace ("FOLDER", folder.getFullPathName())))
        << result.err;
    // "rendered" appears only in the summary of a finished render, so its absence shows nothing
    // was rendered.
    EXPECT_FALSE (result.out.contains ("rendered")) << result.out;
    EXPECT_FALSE (file ("out.wav").exists());
    // A refused run must also leave no temporary file behind, not only no out.wav.
    EXPECT_TRUE (leftoverTemporaries().isEmpty()) << leftoverTemporaries().joinIntoString (", ");
}

// 252 + 4 = 256 bytes is one past 255, so the system's own "File name too long" text must reach
// stderr. --in and --load-state accept non-UTF-8 paths and fail only because nothing is there,
// while --plugin refuses them with exit code 2.
INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    RefusedBytesTest,
    ::testing::Values (
        RefusedBytes {
            "out_not_wav", { "--out", "out\xe9.flac" }, 2, "give --out a name ending in .wav, not 'out\\xe9.flac'" },
        RefusedBytes { "out_longer_than_a_name_may_be",
                       { "--out", std::string (252, 'a') + ".wav" },
                       1,
                       ".wav: File name too long" },
        RefusedBytes {
            "in_missing", { "--in", "take\xe9.wav", "--out", "out.wav" }, 1, "FOLDER/take\\xe9.wav does not exist" },
        RefusedBytes {
            "load_state_missing", { "--load-state", "my\xe9", "--info" }, 1, "FOLDER/my\\xe9 does not exist" },
        RefusedBytes { "in_missing_with_control_bytes",
                       { "--in", "take\r\x1b]0;title\x07.wav", "--out", "out.wav" },
                       1,
                       "FOLDER/take\\x0d\\x1b]0;title\\x07.wav does not exist" },
        RefusedBytes { "plugin_missing_with_an_escape",
                       { "--plugin", "LUMO\x1b[31m.vst3", "--info" },
                       1,
                       "no plug-in bundle at FOLDER/LUMO\\x1b[31m.vst3" },
        RefusedBytes { "plugin_not_utf8",
                       { "--plugin", "LUMO\xe9.vst3", "--info" },
                       2,
                       "--plugin needs a path in UTF-8, not 'LUMO\\xe9.vst3'" },
        RefusedBytes {
            "set_value_not_utf8", { "--set", "mode=\xe9", "--out", "out.wav" }, 2, "--set mode=\\xe9: mode takes" }),
    [] (const auto& tested) { return std::string (tested.param.what); });

// An output option, a path the tool cannot write, and the reason stderr must give.
struct UnwritableOutput
{
    const char* option;
    const char* path;
    const char* reason; // FOLDER stands for the test's folder
};

void PrintTo (const UnwritableOutput& c, std::ostream* os) { *os << c.option << " " << c.path; }

class UnwritableOutputTest : public LumoHostToolTest, public ::testing::WithParamInterface<UnwritableOutput>
{};

// The fixture holds a plain file where a folder is expected and a folder that has a .wav name.
// --set with no --in still leads to a render or a save, so the check must come first, before any
// "rendered" line.
TEST_P (UnwritableOutputTest, SaysWhyBeforeRendering)
{
    const auto& c = GetParam();
    writeText ("notes.txt", "a file where a folder should be");
    file ("folder.wav").createDirectory();

    const auto result = run ({ c.option, c.path, "--set", "threshold=-30" });

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains (juce::String (c.reason).replace ("FOLDER", folder.getFullPathName())))
        << result.err;
    EXPECT_FALSE (result.out.contains ("rendered")) << result.out;
    EXPECT_TRUE (leftoverTemporaries().isEmpty()) << leftoverTemporaries().joinIntoString (", ");
}

// The cases cover a missing parent folder, a parent that is a file, and an output that is itself a
// folder. The last case shows that --save-state gets the same parent check.
INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    UnwritableOutputTest,
    ::testing::Values (UnwritableOutput { "--out", "nowhere/out.wav", "the folder FOLDER/nowhere does not exist" },
                       UnwritableOutput { "--out", "notes.txt/out.wav", "FOLDER/notes.txt is not a folder" },
                       UnwritableOutput { "--out", "folder.wav", "cannot write FOLDER/folder.wav: it is a folder" },
                       UnwritableOutput {
                           "--save-state", "nowhere/my.state", "the folder FOLDER/nowhere does not exist" }));

class ReadOnlyOutputTest : public LumoHostToolTest, public ::testing::WithParamInterface<const char*>
{};

// The rename would replace the file whatever its mode: a file the user made read-only is refused like an unwritable
// folder, before anything is rendered.
TEST_P (ReadOnlyOutputTest, IsRefusedBeforeRendering)
{
    const juce::String option (GetParam());
    const auto output = file (option == "--out" ? "master.wav" : "my.state");
    writeText (output.getFileName(), "kept");
    // 0444 makes the output read-only for everyone. Root ignores this mode, which is why the run
    // below goes through runUnprivileged.
    ASSERT_EQ (::chmod (output.getFullPathName().toRawUTF8(), 0444), 0);

    // A checkout inside a folder closed to others (a home folder of mode 0700) keeps the user without rights from
    // starting the tool at all: nothing to test there.
    if (runUnprivileged ({ "--version" }).exitCode == 127)
        GTEST_SKIP() << "a user without rights cannot start " << LUMO_HOST_PATH << " from where it is built";

    // The relative name resolves inside the folder, which runUnprivileged has opened to every
    // user.
    const auto result = runUnprivileged ({ option, output.getFileName(), "--set", "threshold=-30" });

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains ("cannot write " + output.getFullPathName() + ": it is read-only")) << result.err;
    EXPECT_FALSE (result.out.contains ("rendered")) << result.out;
    // The read-only file must still hold its own bytes.
    EXPECT_EQ (output.loadFileAsString(), "kept");
    EXPECT_TRUE (leftoverTemporaries().isEmpty()) << leftoverTemporaries().joinIntoString (", ");
}

// Turns "--out" into "out" and "--save-state" into "save_state", since gtest names may not contain
// '-'.
INSTANTIATE_TEST_SUITE_P (LumoHost,
                          ReadOnlyOutputTest,
                          ::testing::Values ("--out", "--save-state"),
                          [] (const auto& tested) {
                              return juce::String (tested.param).substring (2).replace ("-", "_").toStdString();
                          });

TEST_F (LumoHostToolTest, ReplacesTheOutputOnceTheRenderIsComplete)
{
    // The earlier file is text, not a WAV, so any sign of it left in the output would make readWav
    // fail.
    writeText ("out.wav", "an earlier render");
    const auto result = run ({ "--out", "out.wav", "--seconds", "0.5" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    double sampleRate = 0.0;
    // 0.5 s at 24000 samples means the tool's default rate is 48 kHz (0.5 × 48000).
    EXPECT_EQ (readWav (file ("out.wav"), sampleRate).getNumSamples(), 24000);
    EXPECT_TRUE (leftoverTemporaries().isEmpty()) << leftoverTemporaries().joinIntoString (", ");
}

// Renaming onto link.wav itself would swap the link for a plain file. The output must instead land
// in real.wav, with link.wav still a link.
TEST_F (LumoHostToolTest, WritesThroughALinkAndKeepsTheLink)
{
    writeText ("real.wav", "an earlier render");
    ASSERT_TRUE (file ("real.wav").createSymbolicLink (file ("link.wav"), true));

    const auto result = run ({ "--out", "link.wav", "--seconds", "0.5" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (file ("link.wav").isSymbolicLink());
    double sampleRate = 0.0;
    EXPECT_EQ (readWav (file ("real.wav"), sampleRate).getNumSamples(), 24000);
}

// No file mode is -1, so -1 can stand for "no earlier file".
constexpr int noFile = -1;

struct OutputMode
{
    const char* what;
    const char* option;
    int existingMode; // noFile: the output is a new file
    // Asks for the earlier file to be moved to another of the user's groups, when the user has
    // one.
    bool inAnotherGroup;
    bool throughLink; // the output named is a link to the file in another folder
    // The umask only matters for the new-file cases. An existing file's mode must win over it.
    mode_t umask;
    int expectedMode;
};

void PrintTo (const OutputMode& c, std::ostream* os) { *os << c.what; }

class OutputModeTest : public LumoHostToolTest, public ::testing::WithParamInterface<OutputMode>
{};

// The output is renamed over the file it replaces: unless it carries that file's mode and group, a private file
// becomes readable by everyone.
TEST_P (OutputModeTest, IsTheReplacedFilesOrTheUsualForANewFile)
{
    const auto& c = GetParam();
    const juce::String name (juce::String (c.option) == "--out" ? "take.wav" : "my.state");
    // Through a link, the real file sits in "real/" and the named file in the folder is a link to
    // it. Otherwise both are the same file, and the directory call below finds the folder already
    // there.
    const auto real = c.throughLink ? file ("real/" + name) : file (name);
    ASSERT_TRUE (real.getParentDirectory().createDirectory().wasOk());
    if (c.throughLink)
    {
        ASSERT_TRUE (real.createSymbolicLink (file (name), true));
    }

    if (c.existingMode != noFile)
    {
        ASSERT_TRUE (real.replaceWithText ("an earlier output"));
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), (mode_t) c.existingMode), 0);
        // With no other group available, the case runs with the file's current group, and the
        // group check still holds.
        const auto group = c.inAnotherGroup ? anotherGroupOfOurs() : std::nullopt;
        if (group)
            (void) ::chown (real.getFullPathName().toRawUTF8(), (uid_t) -1, *group); // kept whichever group it has
    }
    // Read after any chown, so this is the group the replacement must keep.
    const auto groupBefore = groupOf (real);

    ToolResult result;
    {
        // The braces limit this umask to the one run.
        ScopedUmask mask (c.umask); // lumo-host inherits it
        // --save-state with no --set saves the default state. That is enough here, because only
        // the file's mode and group are checked.
        result = run (juce::String (c.option) == "--out" ? juce::StringArray { "--out", name, "--seconds", "0.1" }
                                                         : juce::StringArray { c.option, name });
    }

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_NE (real.loadFileAsString(), "an earlier output");
    EXPECT_EQ (file (name).isSymbolicLink(), c.throughLink);
    EXPECT_EQ (permissionsOf (real), octal (c.expectedMode));
    if (c.existingMode != noFile)
    {
        EXPECT_EQ (groupOf (real), groupBefore);
    }
}

// A new file gets 0666 with the umask's bits removed: 022 gives 0644, 027 gives 0640 and 077 gives
// 0600. An existing 0600 file stays 0600 even under umask 022.
INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    OutputModeTest,
    ::testing::Values (OutputMode { "out_private", "--out", 0600, false, false, 022, 0600 },
                       OutputMode { "state_private", "--save-state", 0600, false, false, 022, 0600 },
                       OutputMode { "out_shared_with_its_group", "--out", 0640, true, false, 022, 0640 },
                       OutputMode { "out_private_through_a_link", "--out", 0600, false, true, 022, 0600 },
                       OutputMode { "out_new_under_umask_022", "--out", noFile, false, false, 022, 0644 },
                       OutputMode { "out_new_under_umask_027", "--out", noFile, false, false, 027, 0640 },
                       OutputMode { "state_new_under_umask_077", "--save-state", noFile, false, false, 077, 0600 }),
    [] (const auto& tested) { return std::string (tested.param.what); });

// Stopping a long render (Ctrl-C) must not cost the previous output, nor leave a half-written file behind.
TEST_F (LumoHostToolTest, AnInterruptedRenderLeavesThePreviousOutput)
{
    // An hour-long render cannot finish during the test, so the only way it ends is the interrupt.
    writeText ("out.wav", "an earlier render");
    auto wasWriting = false;

    // The callback runs while the tool is still going. It polls every 50 ms, up to 600 times (30
    // s), for a temporary file to appear, then sends SIGINT either way.
    const auto result = run ({ "--out", "out.wav", "--seconds", "3600" }, [this, &wasWriting] (pid_t pid) {
        // Once the render is writing, interrupt it; give up waiting after a generous while.
        for (int i = 0; i < 600 && ! wasWriting; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            wasWriting = ! leftoverTemporaries().isEmpty();
        }

        ::kill (pid, SIGINT);
    });

    EXPECT_TRUE (wasWriting) << "no temporary file beside the output";
    // The tool must end from the signal itself, with the earlier out.wav and no temporary left
    // behind.
    EXPECT_EQ (result.signalNumber, SIGINT);
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
    EXPECT_TRUE (leftoverTemporaries().isEmpty()) << leftoverTemporaries().joinIntoString (", ");
}
} // namespace
} // namespace lumo::test
