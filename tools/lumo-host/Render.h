#pragma once

#include "tools/lumo-host/SignalSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace lumo::host
{

/** What a render did, for its summary line. */
struct RenderResult
{
    juce::int64 numFrames = 0;
    int numChannels = 0;
    double sampleRate = 0.0;
    int blockSize = 0;
    double elapsedSeconds = 0.0;
    float peak = 0.0f;                    // largest magnitude of any output sample
    juce::int64 samplesOverFullScale = 0; // output samples beyond +-1.0
};

/** Streams the source through the prepared instance, in host blocks of blockSize, into a 32-bit float WAV written
    to the stream: read, process and write a chunk at a time, so memory stays the same whatever the length. Shows
    progress on a terminal. False with the reason when reading or writing fails. Message thread. */
bool renderToWav (juce::AudioPluginInstance& plugin,
                  SignalSource& source,
                  int blockSize,
                  std::unique_ptr<juce::OutputStream> stream,
                  RenderResult& result,
                  juce::String& error);

/** The one line every render ends with: length, time, real-time factor, peak, samples over full scale if any, and
    the output's name as shown. */
juce::String summariseRender (const RenderResult& result, const juce::String& outputName);

} // namespace lumo::host
