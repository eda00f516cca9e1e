#pragma once

#include "tools/lumo-host/SignalSource.h"

namespace lumo::host
{

/** A 1 kHz tone whose level steps between -30 and -6 dBFS every 250 ms, the same on every channel: something for
    a compressor to work on when no file is given. */
class ToneBursts : public SignalSource
{
public:
    ToneBursts (double sampleRate, double seconds, int numChannels);

    int getNumChannels() const override { return numChannels; }
    double getSampleRate() const override { return sampleRate; }
    juce::int64 getLengthInFrames() const override { return length; }
    bool readNext (juce::AudioBuffer<float>& buffer, int numFrames, juce::String& error) override;

private:
    double sampleRate;
    int numChannels;
    juce::int64 length, stepLength, position = 0;
    double phaseStep;
};

} // namespace lumo::host
