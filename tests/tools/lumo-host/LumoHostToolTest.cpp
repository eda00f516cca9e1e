/*
 * Fixture and helpers shared by the lumo-host tests: each test gets its own temporary folder,
 * holding a home folder, and every run of the tool is handed both through runTool. Inputs are
 * written there either through JUCE's WAV writer, giving well-formed files, or byte by byte,
 * giving headers that claim what the data does not hold and RF64 files. readWav reads the tool's
 * output back through JUCE, and the by-path helpers and leftoverTemporaries work on raw bytes so
 * that names which are not UTF-8 can be handled. SetUp must run before any helper, since they all
 * write inside folder.
 */
#include "LumoHostToolTest.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace lumo::test
{

// createTempFile only picks an unused name; creating home also creates folder, its parent, so both
// exist before the test body runs.
void LumoHostToolTest::SetUp()
{
    folder = juce::File::createTempFile ("lumo-host-test");
    home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory().wasOk());
}

void LumoHostToolTest::TearDown()
{
    // Removed by bytes: JUCE's listing decodes names as UTF-8, and some tests leave names that are not.
    std::error_code error;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), error);
    EXPECT_FALSE (error) << error.message();
}

ToolResult LumoHostToolTest::run (const juce::StringArray& args, bool stderrOnTerminal)
{
    return runTool (LUMO_HOST_PATH, args, { folder, home, stderrOnTerminal });
}

ToolResult LumoHostToolTest::run (const juce::StringArray& args, std::function<void (pid_t)> whileRunning)
{
    return runTool (LUMO_HOST_PATH, args, { folder, home, false, std::move (whileRunning) });
}

// Arguments go to runTool as raw bytes, not through juce::String, so a test can pass bytes that
// are not UTF-8.
ToolResult LumoHostToolTest::runWithBytes (const std::vector<std::string>& args)
{
    return runTool (LUMO_HOST_PATH, args, { folder, home });
}

// Both folders are first opened to every user so the tool, run with the last option set, can still
// create and remove files in them; a failed chmod is reported but the run still goes ahead.
ToolResult LumoHostToolTest::runUnprivileged (const juce::StringArray& args)
{
    for (const auto& f : { folder, home })
        EXPECT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0777), 0);
    return runTool (LUMO_HOST_PATH, args, { folder, home, false, {}, true });
}

// Every channel carries the same 440 Hz sine at a quarter of full scale: at 48 kHz one period is
// about 109 frames.
juce::File
LumoHostToolTest::writeWav (const juce::String& name, int numFrames, int numChannels, double sampleRate, int bits)
{
    juce::AudioBuffer<float> audio (numChannels, numFrames);

    for (int i = 0; i < numFrames; ++i)
        for (int channel = 0; channel < numChannels; ++channel)
            audio.setSample (
                channel, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate));

    const auto target = file (name);
    // A FileOutputStream on an existing file writes after its old content, so the file is removed
    // first.
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, numFrames);
    }

    return target;
}

// Writes the plain 44-byte header by hand, with the data chunk's claimed size independent of the
// held 0x11 filler, so header and content can disagree: 16-bit mono claiming 1056000 bytes but
// holding 56 is a file of 28 frames; each 16-bit sample reads as 0x1111, which is what the reading
// tests expect.
juce::File LumoHostToolTest::craftWav (const juce::String& name,
                                       int formatTag,
                                       int numChannels,
                                       int sampleRate,
                                       int bits,
                                       juce::uint32 claimedDataBytes,
                                       int heldDataBytes)
{
    juce::MemoryOutputStream bytes;
    // Whole bytes per frame: 12-bit stereo gives 3.
    const auto frameBytes = numChannels * bits / 8;
    bytes.write ("RIFF", 4);
    bytes.writeInt ((int) (36 + claimedDataBytes));
    bytes.write ("WAVEfmt ", 8);
    bytes.writeInt (16);
    bytes.writeShort ((short) formatTag);
    bytes.writeShort ((short) numChannels);
    bytes.writeInt (sampleRate);
    bytes.writeInt (sampleRate * frameBytes);
    bytes.writeShort ((short) frameBytes);
    bytes.writeShort ((short) bits);
    bytes.write ("data", 4);
    bytes.writeInt ((int) claimedDataBytes);
    bytes.writeRepeatedByte (0x11, (size_t) heldDataBytes);

    const auto target = file (name);
    EXPECT_TRUE (target.replaceWithData (bytes.getData(), bytes.getDataSize()));
    return target;
}

// An RF64 file whose 32-bit sizes are all 0xffffffff, the real RIFF size, data size and frame
// count living in ds64; the format is fixed at 16-bit mono 48 kHz. The bytes after the RIFF size
// are 4 for WAVE, 36 for ds64, 24 for fmt and 8 for the data header: 72, written as 36 + 36.
juce::File LumoHostToolTest::craftRf64Wav (const juce::String& name, int numFrames)
{
    juce::MemoryOutputStream bytes;
    const auto dataBytes = (juce::int64) numFrames * 2;
    bytes.write ("RF64", 4);
    bytes.writeInt (-1);
    bytes.write ("WAVEds64", 8);
    bytes.writeInt (28);
    bytes.writeInt64 (36 + 36 + dataBytes); // the RIFF size
    bytes.writeInt64 (dataBytes);
    bytes.writeInt64 (numFrames);
    bytes.writeInt (0); // no table
    bytes.write ("fmt ", 4);
    bytes.writeInt (16);
    bytes.writeShort (1);
    bytes.writeShort (1);
    bytes.writeInt (48000);
    bytes.writeInt (96000);
    bytes.writeShort (2);
    bytes.writeShort (16);
    bytes.write ("data", 4);
    bytes.writeInt (-1);
    bytes.writeRepeatedByte (0x11, (size_t) dataBytes);

    const auto target = file (name);
    EXPECT_TRUE (target.replaceWithData (bytes.getData(), bytes.getDataSize()));
    return target;
}

juce::File LumoHostToolTest::writeText (const juce::String& name, const juce::String& text)
{
    const auto target = file (name);
    EXPECT_TRUE (target.replaceWithText (text));
    return target;
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Reads by path rather than through juce::File, so a name that is not UTF-8 can be reached; a
// missing file gives an empty block.
juce::MemoryBlock contentsAt (const std::string& path)
{
    std::ifstream stream (path, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    return { bytes.data(), bytes.size() };
}

// Truncates what was there; false when the file could not be opened or written.
bool writeBytesAt (const std::string& path, std::string_view bytes)
{
    std::ofstream stream (path, std::ios::binary | std::ios::trunc);
    stream.write (bytes.data(), (std::streamsize) bytes.size());
    return stream.good();
}

// The reader takes ownership of the stream; when the file is no WAV, the test fails, an empty
// buffer comes back and sampleRate keeps its old value.
juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> audio;

    if (reader == nullptr)
    {
        ADD_FAILURE() << "no WAV in " << file.getFullPathName();
        return audio;
    }

    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

juce::StringArray LumoHostToolTest::leftoverTemporaries() const
{
    juce::StringArray names;

    // Listed by bytes, as any name may not be UTF-8 (shown with '?' for each byte past ASCII); hidden files are
    // listed too: the temporary names start with a dot.
    namespace fs = std::filesystem;
    std::error_code error;

    for (fs::recursive_directory_iterator
             entry (folder.getFullPathName().toStdString(), fs::directory_options::skip_permission_denied, error),
         end;
         ! error && entry != end;
         entry.increment (error))
    {
        auto name = entry->path().filename().native();

        // The tool's temporary names contain .lumo-host-; anything else in the folder, the test's
        // own files included, is skipped.
        if (name.find (".lumo-host-") == std::string::npos)
            continue;

        for (auto& byte : name)
            byte = (unsigned char) byte < 0x80 ? byte : '?';

        names.add (name);
    }

    return names;
}

} // namespace lumo::test
