/*
 * Generates the test tone on demand from a running frame counter. Each sample depends only on its
 * absolute frame position, so blocks of any size join without a seam.
 */
#include "tools/lumo-host/ToneBursts.h"

#include <cmath>

namespace lumo::host
{

// Length and step are at least one frame. At 48000 Hz the step is 12000 frames, and phaseStep is
// the radians per frame of a 1 kHz sine.
ToneBursts::ToneBursts (double rate, double seconds, int channels)
    : sampleRate (rate), numChannels (channels),
      length (juce::jmax ((juce::int64) 1, (juce::int64) std::llround (rate * seconds))),
      stepLength (juce::jmax ((juce::int64) 1, (juce::int64) std::llround (rate * 0.25))),
      phaseStep (juce::MathConstants<double>::twoPi * 1000.0 / rate)
{
}

bool ToneBursts::readNext (juce::AudioBuffer<float>& buffer, int numFrames, juce::String&)
{
    static const auto quiet = juce::Decibels::decibelsToGain (-30.0f);
    static const auto loud = juce::Decibels::decibelsToGain (-6.0f);

    for (int i = 0; i < numFrames; ++i, ++position)
    {
        // Even-numbered steps are quiet, odd ones loud: at 48 kHz, frames 0 to 11999 are at -30 dB
        // and frames 12000 to 23999 are at -6 dB.
        const auto level = (position / stepLength) % 2 == 0 ? quiet : loud;
        const auto sample = level * (float) std::sin (phaseStep * (double) position);

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, i, sample);
    }

    return true;
}

} // namespace lumo::host
