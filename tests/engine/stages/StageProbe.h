#pragma once

#include <cmath>
#include <functional>
#include <vector>

/** Feeds single stages with test signals and measures what comes out: steady-state gain at a frequency and the
    level of a sine's harmonics. The stage is wrapped in a per-sample function. */
namespace lumo::test
{
using SampleFunction = std::function<float (float)>;

inline std::vector<float> sineSamples (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * frequencyHz * i / sampleRate);
    return out;
}

/** Amplitude of the component at frequencyHz, by correlation over the whole (integer-period) signal. */
inline double componentAmplitude (const std::vector<float>& x, double frequencyHz, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto phase = 2.0 * M_PI * frequencyHz * (double) i / sampleRate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (double) x.size();
}

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

/** Runs a sine through the stage for settleSeconds, then measures one second of output. */
inline std::vector<float> renderSine (
    const SampleFunction& stage, double frequencyHz, double sampleRate, float amplitude, double settleSeconds = 0.2)
{
    const auto settle = (int) (settleSeconds * sampleRate);
    const auto measure = (int) sampleRate; // one second: every test frequency fits a whole number of periods
    const auto in = sineSamples (frequencyHz, sampleRate, settle + measure, amplitude);
    std::vector<float> out;
    out.reserve ((size_t) measure);
    for (int i = 0; i < settle + measure; ++i)
    {
        const auto y = stage (in[(size_t) i]);
        if (i >= settle)
            out.push_back (y);
    }
    return out;
}

/** Steady-state gain in dB of the stage at one frequency. */
inline double gainAtDb (const SampleFunction& stage, double frequencyHz, double sampleRate, float amplitude = 0.1f)
{
    const auto out = renderSine (stage, frequencyHz, sampleRate, amplitude);
    return toDb (componentAmplitude (out, frequencyHz, sampleRate) / amplitude);
}

/** Level of harmonic k of a sine relative to the fundamental, in dB. */
inline double harmonicDb (const SampleFunction& stage, double frequencyHz, double sampleRate, float amplitude, int k)
{
    const auto out = renderSine (stage, frequencyHz, sampleRate, amplitude);
    return toDb (componentAmplitude (out, k * frequencyHz, sampleRate)
                 / componentAmplitude (out, frequencyHz, sampleRate));
}
} // namespace lumo::test
