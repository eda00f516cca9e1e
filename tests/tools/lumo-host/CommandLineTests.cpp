// The options themselves: every mistake on the command line is named for what it is, and no option is ignored.

#include "LumoHostToolTest.h"

namespace lumo::test
{
namespace
{
// One command line the tool must refuse, with a piece of the message its standard error must
// contain; the match is by contains, so a prefix is enough, as the --seconds 5000 case shows by
// leaving out the value the message ends with.
struct WrongCommand
{
    std::vector<const char*> args;
    const char* message;
};

// GoogleTest prints a failing parameter through this overload, so the report shows the arguments
// themselves, each followed by a space.
void PrintTo (const WrongCommand& c, std::ostream* os)
{
    for (const auto* arg : c.args)
        *os << arg << " ";
}

class WrongCommandTest : public LumoHostToolTest, public ::testing::WithParamInterface<WrongCommand>
{};

// take.wav is written first so that the cases with --in take.wav are refused for their options and
// not for a missing file; exit code 2 marks a mistake on the command line, unlike the 1 given for
// an input that cannot be read, and no out.wav may be left behind.
TEST_P (WrongCommandTest, ExitsWithTheReason)
{
    writeWav ("take.wav", 4800, 2, 48000.0, 16);
    juce::StringArray args;

    for (const auto* arg : GetParam().args)
        args.add (arg);

    const auto result = run (args);

    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.err.contains (GetParam().message)) << result.err;
    EXPECT_FALSE (file ("out.wav").exists());
}

// Several cases turn on order and combination: after --out, --info is refused as a value rather
// than taken as a file name; --set threshold=-30 alone is well formed but gives nothing to do;
// --seconds, --rate and --channels are valid alone but refused beside --in.
INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    WrongCommandTest,
    ::testing::Values (
        WrongCommand { { "--bogus" }, "unknown option --bogus" },
        WrongCommand { { "--info", "extra" }, "unexpected argument 'extra'" },
        WrongCommand { { "--out" }, "--out needs a value" },
        WrongCommand { { "--out", "--info" }, "--out needs a value" },
        WrongCommand { { "--set", "threshold" }, "--set wants ID=VALUE, not 'threshold'" },
        WrongCommand { { "--out", "out.wav", "--out", "other.wav" }, "--out is given twice" },
        WrongCommand { { "--set", "threshold=-30" }, "nothing to do: give --info, --out or --save-state" },
        WrongCommand { { "--out", "out.wav", "--seconds", "0" },
                       "--seconds must be more than 0 and at most 3600, not '0'" },
        WrongCommand { { "--out", "out.wav", "--seconds", "5000" }, "--seconds must be more than 0 and at most 3600" },
        WrongCommand { { "--out", "out.wav", "--rate", "abc" }, "--rate: 'abc' is not a number" },
        WrongCommand { { "--out", "out.wav", "--rate", "500" }, "--rate must be from 1000 to 768000 Hz, not '500'" },
        WrongCommand { { "--out", "out.wav", "--block", "12.5" }, "--block: '12.5' is not a whole number" },
        WrongCommand { { "--out", "out.wav", "--block", "0" }, "--block must be from 1 to 65536, not '0'" },
        WrongCommand { { "--out", "out.wav", "--channels", "6" }, "--channels must be 1 or 2, not '6'" },
        WrongCommand { { "--in", "take.wav", "--out", "out.wav", "--channels", "1" },
                       "--channels shapes the generated signal only; --in take.wav keeps its own rate, length and "
                       "channels" },
        WrongCommand { { "--in", "take.wav", "--out", "out.wav", "--seconds", "1" },
                       "--seconds shapes the generated signal only" },
        WrongCommand { { "--in", "take.wav", "--out", "out.wav", "--rate", "96000" },
                       "--rate shapes the generated signal only" },
        WrongCommand { { "--in", "take.wav", "--info" }, "--in only matters for a render: give --out FILE.wav too" },
        WrongCommand { { "--in", "-", "--out", "out.wav" }, "reading standard input is not supported" }));

// The expected text holds a line break and its indentation, so this pins the help's wrapped
// layout: rewrapping or re-indenting the help fails it.
TEST_F (LumoHostToolTest, HelpPointsToInfoForTheIds)
{
    const auto result = run ({ "--help" });

    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.out.contains ("--info lists the\n                         ids and what each one takes"))
        << result.out;
}

// With no arguments the usage goes to standard error with the same exit code 2 as any other
// command-line mistake, not to standard output with 0 as --help does.
TEST_F (LumoHostToolTest, NoArgumentsShowTheHelpAsAnError)
{
    const auto result = run ({});

    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.err.startsWith ("usage: lumo-host")) << result.err;
}

TEST_F (LumoHostToolTest, VersionIsThePluginsVersion)
{
    const auto result = run ({ "--version" });

    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.startsWith ("LUMO 1.3.4 by Zolvex")) << result.out;
}
} // namespace
} // namespace lumo::test
