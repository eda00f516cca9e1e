#pragma once

#include "ToolProcess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace lumo::test
{

/** A folder of its own for each test, with a HOME inside, where the built lumo-host runs as a user runs it. */
class LumoHostToolTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    ToolResult run (const juce::StringArray& args, bool stderrOnTerminal = false);
    ToolResult run (const juce::StringArray& args, std::function<void (pid_t)> whileRunning);

    /** Runs it with arguments as bytes, which need not be UTF-8. */
    ToolResult runWithBytes (const std::vector<std::string>& args);

    /** Runs it as the user "nobody" when we are root (for whom no file is read-only), with the folder and HOME
        opened to every user. */
    ToolResult runUnprivileged (const juce::StringArray& args);

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** The path of a file in the folder as bytes: JUCE's File decodes a name as UTF-8 and cannot hold any other. */
    std::string pathOf (const std::string& name) const { return folder.getFullPathName().toStdString() + "/" + name; }

    /** A WAV file as JUCE writes it, holding a 440 Hz sine at -12 dBFS. */
    juce::File writeWav (const juce::String& name, int numFrames, int numChannels, double sampleRate, int bits);

    /** A WAV file written byte by byte: RIFF, a 16-byte fmt chunk and a data chunk whose header claims
        claimedDataBytes while heldDataBytes of data follow. */
    juce::File craftWav (const juce::String& name,
                         int formatTag,
                         int numChannels,
                         int sampleRate,
                         int bits,
                         juce::uint32 claimedDataBytes,
                         int heldDataBytes);

    /** An RF64 file (the WAV form for more than 4 GB) of 16-bit mono at 48 kHz, every sample 0x1111, its size in
        the ds64 chunk only. */
    juce::File craftRf64Wav (const juce::String& name, int numFrames);

    juce::File writeText (const juce::String& name, const juce::String& text);

    /** Names of the files lumo-host writes before it renames them, found anywhere in the folder. */
    juce::StringArray leftoverTemporaries() const;

    juce::File folder, home;
};

juce::MemoryBlock contentsOf (const juce::File& file);

/** The same for a path given as bytes; empty when the file cannot be read. */
juce::MemoryBlock contentsAt (const std::string& path);

/** Writes bytes to a path given as bytes. */
bool writeBytesAt (const std::string& path, std::string_view bytes);

/** A WAV file's audio, whole; fails the test when there is none. */
juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate);

} // namespace lumo::test
