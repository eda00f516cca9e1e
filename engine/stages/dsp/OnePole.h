#pragma once

#include <algorithm>
#include <cmath>

/** One-pole smoothing coefficients shared by the engine's stages; pure, callable on any thread. */
namespace OnePole
{
/** exp (y) by its [4/4] Pade approximant: exact enough for coefficients, and no library call per sample. */
inline float padeExp (float y) noexcept
{
    const auto y2 = y * y;
    const auto even = 1680.0f + 180.0f * y2 + y2 * y2;
    const auto odd = y * (840.0f + 20.0f * y2);
    return (even + odd) / (even - odd);
}

/** exp (-1 / (time x sample rate)) through the approximant; times below 0.05 ms count as 0.05 ms. */
inline float coefficient (double sampleRate, float timeMs) noexcept
{
    const auto samples = std::max (timeMs / 1000.0f, 0.00005f) * static_cast<float> (sampleRate);
    return padeExp (-1.0f / samples);
}

/** The coefficient that decays by 60 dB in the given time (at least one sample). */
inline float sixtyDbCoefficient (double sampleRate, float timeMs) noexcept
{
    const auto samples = std::max (timeMs / 1000.0f * static_cast<float> (sampleRate), 1.0f);
    return padeExp (-6.9077553f / samples);
}

/** Remembers the last 60 dB coefficient: the release time it is asked for changes far less often than
    every sample, and the same time always gives the same coefficient. */
struct SixtyDbCoefficientCache
{
    float get (double sampleRate, float timeMs) noexcept
    {
        if (timeMs != lastTimeMs)
        {
            lastTimeMs = timeMs;
            lastCoefficient = sixtyDbCoefficient (sampleRate, timeMs);
        }
        return lastCoefficient;
    }

    float lastTimeMs = -1.0f, lastCoefficient = 0.0f; // reset whenever the sample rate changes
};

/** exp (-1 / (seconds x sample rate)) computed exactly, for coefficients set once per block or less. */
inline float exactCoefficient (double sampleRate, double seconds) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace OnePole
