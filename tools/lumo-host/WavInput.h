#pragma once

#include "tools/lumo-host/NativePath.h"
#include "tools/lumo-host/SignalSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lumo::host
{

/** What a WAV file's header says, checked against what the file holds. */
struct WavHeader
{
    int numChannels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::int64 numFrames = 0;
    bool isStreamed = false;   // written to a pipe, sizes unknown: the data runs to the end of the file
    juce::int64 dataStart = 0; // where the audio starts in the file
};

/** Reads a WAV file's header without trusting it: false with the reason when the file cannot be rendered as it
    is (missing, not a WAV file, an encoding we do not read, shorter than its header says, no audio in it). A data
    size of 0 or 0xffffffff, as a writer to a pipe leaves it, means the audio runs to the end of the file. */
[[nodiscard]] bool inspectWav (const NativePath& path, WavHeader& header, juce::String& error);

/** A checked WAV file, read block by block. */
class WavFileSource : public SignalSource
{
public:
    /** Nullptr with the reason when the file does not pass inspectWav or cannot be opened. */
    static std::unique_ptr<WavFileSource> open (const NativePath& path, juce::String& error);

    int getNumChannels() const override { return header.numChannels; }
    double getSampleRate() const override { return header.sampleRate; }
    juce::int64 getLengthInFrames() const override { return header.numFrames; }
    bool readNext (juce::AudioBuffer<float>& buffer, int numFrames, juce::String& error) override;

private:
    WavFileSource (const WavHeader&, std::unique_ptr<juce::AudioFormatReader>);

    WavHeader header;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 position = 0;
};

} // namespace lumo::host
