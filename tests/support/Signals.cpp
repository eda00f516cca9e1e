/*
 * Builds test signals and measures levels in dB, with a floor of -100 so that silence compares as
 * a number. rmsDb and peakDb share the start/length convention. gainDbOverTime compares two
 * buffers window by window through rmsDb.
 */
#include "tests/support/Signals.h"

#include <cmath>

namespace lumo::test
{
namespace
{
constexpr float floorDb = -100.0f;

float toDb (double level)
{
    // A level of 0.5 gives about -6.02 dB. A level of 1e-6 would give -120 and is held at the
    // floor, as is zero or a negative level.
    return level > 0.0 ? juce::jmax (floorDb, static_cast<float> (20.0 * std::log10 (level))) : floorDb;
}

int lengthFrom (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    // A negative length means up to the end: start 100 in a 1000-sample buffer gives 900.
    return length < 0 ? buffer.getNumSamples() - start : length;
}
} // namespace

juce::AudioBuffer<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // Computed once per sample and copied to each channel, so the channels are identical; an
        // amplitude of 0.5 measures about -9.03 dB RMS.
        const auto value = amplitude
                           * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i
                                                           / sampleRate));
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, value);
    }
    return buffer;
}

juce::AudioBuffer<float> noise (juce::int64 seed, int numSamples, float amplitude, int numChannels)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Values are drawn channel by channel: channel 0 takes the first numSamples values, so the
    // same seed gives the same buffer.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

juce::AudioBuffer<float> constant (float value, int numSamples, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numSamples);
    return buffer;
}

float rmsDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto n = lengthFrom (buffer, start, length);
    if (n <= 0)
        return floorDb;
    double sum = 0.0;
    for (int i = start; i < start + n; ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);
    return toDb (std::sqrt (sum / n));
}

float peakDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto n = lengthFrom (buffer, start, length);
    return n > 0 ? toDb (buffer.getMagnitude (channel, start, n)) : floorDb;
}

bool isFiniteAndNormal (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto value = buffer.getSample (ch, i);
            // Zero is classified as FP_ZERO, not subnormal, so silence passes.
            if (! std::isfinite (value) || std::fpclassify (value) == FP_SUBNORMAL)
                return false;
        }
    return true;
}

std::vector<float> gainDbOverTime (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out,
                                   int channel, int window)
{
    std::vector<float> gains;
    const auto numSamples = juce::jmin (in.getNumSamples(), out.getNumSamples());
    // Only whole windows over the shorter buffer count. 1000 samples with a window of 256 give
    // three values and leave 232 samples unmeasured, and two silent windows give 0 dB.
    for (int start = 0; start + window <= numSamples; start += window)
        gains.push_back (rmsDb (out, channel, start, window) - rmsDb (in, channel, start, window));
    return gains;
}
} // namespace lumo::test
