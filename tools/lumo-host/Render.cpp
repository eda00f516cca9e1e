/*
 * Drives an offline render. Each chunk is read from the SignalSource into one buffer, processed in
 * place by the plug-in in host-sized blocks, measured for peak and overs, and written to a 32-bit
 * WAV writer that takes over the output stream. RenderResult is filled in after each chunk, and
 * summariseRender turns it into the closing line. Each path that returns false first clears the
 * progress line when it has drawn anything.
 */
#include "tools/lumo-host/Render.h"

#include "tools/lumo-host/ProgressLine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace lumo::host
{
namespace
{
constexpr int framesPerChunk = 16384; // what is read and written at once, in whole host blocks

// Every sample on every channel is checked. The peak carries over from earlier chunks, and only
// magnitudes strictly above 1.0 count as over.
void measure (const juce::AudioBuffer<float>& buffer, int numFrames, RenderResult& result)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < numFrames; ++i)
        {
            const auto magnitude = std::abs (samples[i]);
            result.peak = juce::jmax (result.peak, magnitude);

            if (magnitude > 1.0f)
                ++result.samplesOverFullScale;
        }
    }
}
} // namespace

bool renderToWav (juce::AudioPluginInstance& plugin,
                  SignalSource& source,
                  int blockSize,
                  std::unique_ptr<juce::OutputStream> stream,
                  RenderResult& result,
                  juce::String& error)
{
    const auto numChannels = source.getNumChannels();
    const auto total = source.getLengthInFrames();
    // Field order follows RenderResult: frames, channels, rate, block size, elapsed, peak, samples
    // over.
    result = { 0, numChannels, source.getSampleRate(), blockSize, 0.0, 0.0f, 0 };

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), source.getSampleRate(), (unsigned int) numChannels, 32, {}, 0));

    // Here the stream is still held by its unique_ptr, which deletes it on return.
    if (writer == nullptr)
    {
        error = "no WAV writer for " + juce::String (numChannels) + " channels at "
                + juce::String (source.getSampleRate()) + " Hz";
        return false;
    }

    stream.release(); // the writer owns it now

    // A chunk holds a whole number of blocks, at least one: blocks of 512 give 16384 frames,
    // blocks of 5000 give 15000, and blocks of 20000 give 20000.
    const auto chunk = juce::jmax (1, framesPerChunk / blockSize) * blockSize;
    juce::AudioBuffer<float> audio (numChannels, chunk);
    juce::MidiBuffer midi;
    ProgressLine progress;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [started] { return (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0; };

    progress.update (0, total, result.sampleRate, 0.0);

    while (result.numFrames < total)
    {
        // The last chunk may be short, and the final block within it may then be shorter than
        // blockSize.
        const auto numFrames = (int) juce::jmin ((juce::int64) chunk, total - result.numFrames);

        if (! source.readNext (audio, numFrames, error))
        {
            progress.finish();
            return false;
        }

        for (int start = 0; start < numFrames; start += blockSize)
        {
            // This buffer refers into audio's own channel memory from start onward, so the plug-in
            // processes the chunk in place.
            juce::AudioBuffer<float> block (
                audio.getArrayOfWritePointers(), numChannels, start, juce::jmin (blockSize, numFrames - start));
            plugin.processBlock (block, midi);
            // No MIDI is sent; clearing drops whatever the plug-in left in the buffer, so it does
            // not reach the next block.
            midi.clear();
        }

        // Measured after processing, so peak and overs describe the output.
        measure (audio, numFrames, result);

        if (! writer->writeFromAudioSampleBuffer (audio, 0, numFrames))
        {
            progress.finish();
            error = "writing the output failed";
            return false;
        }

        result.numFrames += numFrames;
        progress.update (result.numFrames, total, result.sampleRate, elapsed());
    }

    writer.reset(); // completes the WAV header
    // The elapsed time includes finishing the file.
    result.elapsedSeconds = elapsed();
    progress.finish();
    return true;
}

juce::String summariseRender (const RenderResult& result, const juce::String& outputName)
{
    const auto audioSeconds = (double) result.numFrames / result.sampleRate;
    // gainToDecibels is given a floor of -1000 dB; a peak of exactly zero is shown as "-inf"
    // instead.
    const auto peak = result.peak > 0.0f ? juce::String (juce::Decibels::gainToDecibels (result.peak, -1000.0f), 2)
                                         : juce::String ("-inf");
    auto line = "rendered " + formatDuration (audioSeconds) + " (" + juce::String (result.numFrames) + " frames x "
                + juce::String (result.numChannels) + (result.numChannels == 1 ? " channel" : " channels") + " at "
                + juce::String (result.sampleRate) + " Hz, blocks of " + juce::String (result.blockSize) + ") in "
                + formatDuration (result.elapsedSeconds) + ", "
                + juce::String (audioSeconds / juce::jmax (result.elapsedSeconds, 1.0e-6), 1) + "x real time, peak "
                + peak + " dBFS";

    if (result.samplesOverFullScale > 0)
        line << ", " << result.samplesOverFullScale << " samples over full scale";

    return line + ": " + outputName;
}

} // namespace lumo::host
