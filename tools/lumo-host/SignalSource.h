#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace lumo::host
{

/** Audio to render, handed out block by block so that nothing longer than a block is ever held. */
class SignalSource
{
public:
    virtual ~SignalSource() = default;

    virtual int getNumChannels() const = 0;
    virtual double getSampleRate() const = 0;
    virtual juce::int64 getLengthInFrames() const = 0;

    /** Fills the first numFrames frames of every channel of the buffer with the next frames; false with a reason
        when the audio cannot be had. */
    virtual bool readNext (juce::AudioBuffer<float>& buffer, int numFrames, juce::String& error) = 0;
};

} // namespace lumo::host
