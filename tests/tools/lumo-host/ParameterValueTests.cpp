// --set takes a value only in the parameter's own terms: a typo or an out-of-range number is an error that names
// what the parameter takes, never a silent 0, a first choice, an "off" or a clamp.

#include "LumoHostToolTest.h"

namespace lumo::test
{
namespace
{
// A --set argument that must be refused, and the text stderr must contain.
struct RefusedValue
{
    const char* setting;
    const char* message; // what stderr must say
};

void PrintTo (const RefusedValue& c, std::ostream* os) { *os << c.setting; }

class RefusedValueTest : public LumoHostToolTest, public ::testing::WithParamInterface<RefusedValue>
{};

TEST_P (RefusedValueTest, ExitsWithWhatTheParameterTakesAndRendersNothing)
{
    const auto& c = GetParam();
    // writeText returns the file, so before is out.wav itself and can be read again after the run.
    const auto before = writeText ("out.wav", "an earlier render");

    const auto result = run ({ "--set", c.setting, "--out", "out.wav" });

    // Exit code 2 is the refusal of an argument, before any output is touched.
    EXPECT_EQ (result.exitCode, 2) << result.err;
    EXPECT_TRUE (result.err.contains (c.message)) << result.err;
    EXPECT_FALSE (result.out.contains ("rendered")) << result.out;
    EXPECT_EQ (before.loadFileAsString(), "an earlier render");
}

// "1e3" counts as text that is not a number, not as 1000 out of range, while "+99" reads as a
// number and is out of range. Filter values outside their range get the out-of-range message, and
// an unknown id points to --info.
INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    RefusedValueTest,
    ::testing::Values (
        RefusedValue { "threshold=abc", "threshold takes a number from -40.00 to 0.00 dB, not 'abc'" },
        RefusedValue { "threshold=", "no value given: threshold takes a number from -40.00 to 0.00 dB" },
        RefusedValue { "threshold=1e3", "threshold takes a number from -40.00 to 0.00 dB, not '1e3'" },
        RefusedValue { "threshold=-24 ms", "threshold takes a number from -40.00 to 0.00 dB, not '-24 ms'" },
        RefusedValue { "mode=4Z", "mode takes 3A, 2A, 1B or 0C, not '4Z'" },
        RefusedValue { "kneeHard=maybe", "kneeHard takes on or off (also true or false, 1 or 0), not 'maybe'" },
        RefusedValue { "mix=50%", "mix takes a number from 0.000 to 1.000, not '50%' (for 50% give 0.5)" },
        RefusedValue { "safeMode=aggressive", "safeMode takes Off, Safe or Aggro, not 'aggressive'" },
        RefusedValue { "threshold=+99", "+99 is out of range: threshold takes a number from -40.00 to 0.00 dB" },
        RefusedValue { "releaseMs=-5", "-5 is out of range: releaseMs takes a number from 10.00 to 1500.00 ms" },
        RefusedValue { "outputHpf=5", "5 is out of range: outputHpf takes OFF, or a number from 10 to 20000 Hz" },
        RefusedValue { "scHpf=300 Hz", "300 Hz is out of range: scHpf takes Off, or a number from 10 to 250 Hz" },
        RefusedValue { "ratio=4", "no parameter has the id 'ratio' (lumo-host --info lists them)" }));

// Mixes case ("2a", "aggro", "TRUE"), units written joined or spaced, "+45", and 0 for off.
// threshold is set twice, so both echoes must appear. --info means nothing is rendered.
TEST_F (LumoHostToolTest, TakesEveryFormOfAValueInTheParametersOwnTerms)
{
    const auto result = run ({ "--set", "mode=2a",         "--set", "safeMode=aggro", "--set", "threshold=-24 dB",
                               "--set", "releaseMs=250ms", "--set", "outputLpf=off",  "--set", "outputHpf=80 Hz",
                               "--set", "scHpf=120 Hz",    "--set", "kneeHard=TRUE",  "--set", "trafoOn=0",
                               "--set", "mix=0.5",         "--set", "inputGain=+45",  "--set", "threshold=-40",
                               "--info" });

    ASSERT_EQ (result.exitCode, 0) << result.err;

    for (const auto* echo : { "set mode = 2A\n",
                              "set safeMode = Aggro\n",
                              "set threshold = -24.00 dB\n",
                              "set releaseMs = 250.00 ms\n",
                              "set outputLpf = OFF\n",
                              "set outputHpf = 80 Hz\n",
                              "set scHpf = 120 Hz\n",
                              "set kneeHard = On\n",
                              "set trafoOn = Off\n",
                              "set mix = 0.500\n",
                              "set inputGain = 45.00 dB\n",
                              "set threshold = -40.00 dB\n" })
        EXPECT_TRUE (result.out.contains (echo)) << echo << " missing from\n" << result.out;
}

/** Peak magnitude over every channel of a rendered file. */
float peakOf (const juce::File& file)
{
    // readWav fails the test if the file holds no audio.
    double sampleRate = 0.0;
    const auto audio = readWav (file, sampleRate);
    auto peak = 0.0f;

    // getMagnitude gives a channel's largest absolute sample. Taking the max over channels gives
    // the loudest sample in the file.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = juce::jmax (peak, audio.getMagnitude (channel, 0, audio.getNumSamples()));

    return peak;
}

// Written in lower case, the limiter mode once switched the limiter off, and a loud render went far over 0 dBFS.
TEST_F (LumoHostToolTest, AggroInLowerCaseKeepsTheLimiterOn)
{
    // 15 dB of output gain pushes the test signal over full scale, unless the limiter holds it at
    // or below 1.0.
    const auto limited = run ({ "--set", "safeMode=aggro", "--set", "outputGain=15", "--out", "limited.wav" });
    ASSERT_EQ (limited.exitCode, 0) << limited.err;
    EXPECT_LE (peakOf (file ("limited.wav")), 1.0f);
    EXPECT_FALSE (limited.out.contains ("over full scale")) << limited.out;

    // The same render without the limiter does go over, and its summary says by how many samples.
    const auto unlimited = run ({ "--set", "safeMode=off", "--set", "outputGain=15", "--out", "unlimited.wav" });
    ASSERT_EQ (unlimited.exitCode, 0) << unlimited.err;
    // Above 2.0, more than 6 dB over full scale: the two renders differ only in safeMode, so the
    // limit above came from Aggro.
    EXPECT_GT (peakOf (file ("unlimited.wav")), 2.0f);
    EXPECT_TRUE (unlimited.out.contains ("samples over full scale")) << unlimited.out;
}
} // namespace
} // namespace lumo::test
