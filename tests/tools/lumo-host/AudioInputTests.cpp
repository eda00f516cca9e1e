// --in reads what a WAV file's header says only when the file holds it, in the encodings we read; every other file
// is refused with its own reason, and the previous output stays as it was.

#include "LumoHostToolTest.h"

namespace lumo::test
{
namespace
{
constexpr int pcm = 1, ieeeFloat = 3, muLaw = 7;

struct UnreadableInput
{
    const char* name;
    std::function<juce::File (LumoHostToolTest&)> make;
    const char* reason;
};

void PrintTo (const UnreadableInput& c, std::ostream* os) { *os << c.name; }

class UnreadableInputTest : public LumoHostToolTest, public ::testing::WithParamInterface<UnreadableInput>
{};

TEST_P (UnreadableInputTest, SaysWhyAndLeavesThePreviousOutputAlone)
{
    const auto& c = GetParam();
    const auto input = c.make (*this);
    const auto before = writeText ("out.wav", "an earlier render");

    const auto result = run ({ "--in", input.getFileName(), "--out", "out.wav" });

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains (input.getFullPathName() + " " + c.reason)) << result.err;
    EXPECT_EQ (before.loadFileAsString(), "an earlier render");
    EXPECT_TRUE (leftoverTemporaries().isEmpty()) << leftoverTemporaries().joinIntoString (", ");
}

INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    UnreadableInputTest,
    ::testing::Values (
        // The header claims 11 s of 16-bit mono at 48 kHz; 100 bytes are all there is.
        UnreadableInput {
            "Truncated",
            [] (LumoHostToolTest& test) { return test.craftWav ("cut.wav", pcm, 1, 48000, 16, 528000 * 2, 100 - 44); },
            "is truncated: header says 528000 frames, file holds 28" },
        UnreadableInput {
            "Missing", [] (LumoHostToolTest& test) { return test.file ("missing.wav"); }, "does not exist" },
        UnreadableInput { "Folder",
                          [] (LumoHostToolTest& test) {
                              const auto folder = test.file ("folder.wav");
                              folder.createDirectory();
                              return folder;
                          },
                          "is a folder, not a file" },
        UnreadableInput {
            "Empty", [] (LumoHostToolTest& test) { return test.writeText ("empty.wav", {}); }, "is empty" },
        UnreadableInput { "Text",
                          [] (LumoHostToolTest& test) { return test.writeText ("notes.wav", "take 3, vocal\n"); },
                          "is text, not a WAV file" },
        UnreadableInput { "Ogg",
                          [] (LumoHostToolTest& test) {
                              return test.writeText ("song.wav",
                                                     juce::String ("OggS") + juce::String::repeatedString ("-", 60));
                          },
                          "is an Ogg file, not WAV" },
        UnreadableInput {
            "Float64",
            [] (LumoHostToolTest& test) { return test.craftWav ("double.wav", ieeeFloat, 2, 48000, 64, 1600, 1600); },
            "holds 64-bit float audio, which lumo-host does not read" },
        UnreadableInput {
            "MuLaw",
            [] (LumoHostToolTest& test) { return test.craftWav ("phone.wav", muLaw, 1, 8000, 8, 800, 800); },
            "holds mu-law audio, which lumo-host does not read" },
        UnreadableInput {
            "TwelveBitPcm",
            [] (LumoHostToolTest& test) { return test.craftWav ("odd.wav", pcm, 2, 48000, 12, 300, 300); },
            "holds 12-bit PCM audio, which lumo-host does not read" },
        UnreadableInput {
            "NoFrames",
            [] (LumoHostToolTest& test) { return test.craftWav ("silence.wav", pcm, 1, 48000, 16, 0, 0); },
            "holds no audio (0 frames)" }),
    [] (const auto& tested) { return std::string (tested.param.name); });

TEST_F (LumoHostToolTest, RefusesMoreThanTwoChannels)
{
    writeWav ("surround.wav", 4800, 6, 48000.0, 24);
    const auto result = run ({ "--in", "surround.wav", "--out", "out.wav" });

    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains ("LUMO takes mono or stereo; " + file ("surround.wav").getFullPathName()
                                      + " has 6 channels"))
        << result.err;
    EXPECT_FALSE (file ("out.wav").exists());
}

// Long renders come out as RF64, whose data size lives in its ds64 chunk: such a file must read back.
TEST_F (LumoHostToolTest, ReadsAnRf64File)
{
    craftRf64Wav ("long.wav", 30000);
    const auto result = run ({ "--in", "long.wav", "--out", "out.wav", "--set", "bypassOn=on" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    double sampleRate = 0.0;
    const auto out = readWav (file ("out.wav"), sampleRate);
    ASSERT_EQ (out.getNumSamples(), 30000);
    EXPECT_EQ (out.getSample (0, 0), (float) 0x1111 / 32768.0f);
    EXPECT_EQ (out.getSample (0, 29999), (float) 0x1111 / 32768.0f);
}

// A WAV file written to a pipe (ffmpeg ... -f wav -) cannot go back to fill in its data size, and leaves 0xffffffff
// or 0 there: the audio runs to the end of the file, a last partial frame left out.
TEST_F (LumoHostToolTest, ReadsAStreamedFileToItsEnd)
{
    for (const auto claimed : { 0xffffffffu, 0u })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) claimed));
        craftWav ("piped.wav", pcm, 2, 48000, 16, claimed, 4800 * 4 + 3);
        const auto result = run ({ "--in", "piped.wav", "--out", "out.wav", "--set", "bypassOn=on" });
        ASSERT_EQ (result.exitCode, 0) << result.err;

        double sampleRate = 0.0;
        const auto out = readWav (file ("out.wav"), sampleRate);
        ASSERT_EQ (out.getNumSamples(), 4800);
        ASSERT_EQ (out.getNumChannels(), 2);
        EXPECT_EQ (out.getSample (0, 0), (float) 0x1111 / 32768.0f);
        EXPECT_EQ (out.getSample (1, 4799), (float) 0x1111 / 32768.0f);
    }
}

struct ReadableInput
{
    int numChannels, bits;
    double sampleRate;
};

void PrintTo (const ReadableInput& c, std::ostream* os)
{
    *os << c.numChannels << " x " << c.bits << " bits at " << c.sampleRate << " Hz";
}

class ReadableInputTest : public LumoHostToolTest, public ::testing::WithParamInterface<ReadableInput>
{};

// Bypassed, the plug-in hands its input back unchanged: the output is then the input, frame for frame, which
// shows every block of the file read once, in order, and written once, whatever the block and chunk boundaries.
TEST_P (ReadableInputTest, BypassedRenderGivesTheInputBack)
{
    const auto& c = GetParam();
    constexpr int numFrames = 40000; // not a whole number of blocks, nor of the chunks read at once
    writeWav ("in.wav", numFrames, c.numChannels, c.sampleRate, c.bits);

    const auto result = run ({ "--in", "in.wav", "--out", "out.wav", "--block", "333", "--set", "bypassOn=on" });
    ASSERT_EQ (result.exitCode, 0) << result.err;

    double inRate = 0.0, outRate = 0.0;
    const auto in = readWav (file ("in.wav"), inRate);
    const auto out = readWav (file ("out.wav"), outRate);
    ASSERT_EQ (out.getNumChannels(), c.numChannels);
    ASSERT_EQ (out.getNumSamples(), numFrames);
    EXPECT_EQ (outRate, c.sampleRate);

    for (int channel = 0; channel < c.numChannels; ++channel)
        for (int i = 0; i < numFrames; ++i)
            ASSERT_EQ (out.getSample (channel, i), in.getSample (channel, i))
                << "channel " << channel << ", frame " << i;
}

INSTANTIATE_TEST_SUITE_P (LumoHost,
                          ReadableInputTest,
                          ::testing::Values (ReadableInput { 1, 16, 44100.0 },
                                             ReadableInput { 2, 24, 48000.0 },
                                             ReadableInput { 2, 8, 22050.0 },
                                             ReadableInput { 1, 32, 96000.0 }));
} // namespace
} // namespace lumo::test
