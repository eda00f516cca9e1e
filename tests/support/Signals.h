#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace lumo::test
{
/** A sine of the given amplitude (linear) on every channel. */
juce::AudioBuffer<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude = 0.5f,
                               int numChannels = 2);

/** Seeded white noise, uniform in -amplitude..amplitude, independent per channel. */
juce::AudioBuffer<float> noise (juce::int64 seed, int numSamples, float amplitude = 0.5f, int numChannels = 2);

/** A constant value on every channel. */
juce::AudioBuffer<float> constant (float value, int numSamples, int numChannels = 2);

/** RMS level in dB of one channel over [start, start + length) (length -1: to the end); -100 when silent. */
float rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1);

/** Largest absolute sample of one channel in dB; -100 when silent. */
float peakDb (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1);

/** No NaN, infinite or subnormal sample anywhere in the buffer. */
bool isFiniteAndNormal (const juce::AudioBuffer<float>& buffer);

/** Output minus input RMS level in dB, per consecutive window of the given length. */
std::vector<float> gainDbOverTime (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out,
                                   int channel, int window);
} // namespace lumo::test
