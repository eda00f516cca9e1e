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

/** The 60 dB coefficient of a release time shortened near the threshold: by 15 % at the threshold, by nothing
    from 6 dB away. The envelope's recursion waits on it every sample there, so what hangs on the release time
    alone is worked out when that changes, and each sample takes one division and a short series. */
struct NearThresholdCoefficientCache
{
    /** distanceDb: the envelope's distance from the threshold, below 6 dB. */
    float get (double sampleRate, float releaseMs, float distanceDb) noexcept
    {
        if (releaseMs != lastReleaseMs)
            prepare (sampleRate, releaseMs);
        if (! isSeriesExact)
        {
            const auto nearness = std::clamp (1.0f - distanceDb / 6.0f, 0.0f, 1.0f);
            return sixtyDbCoefficient (sampleRate, std::clamp (releaseMs * (1.0f - 0.15f * nearness), 10.0f, 1500.0f));
        }
        // exp (y) by its series: |y| stays below 0.05 here, where the terms left out stay below 3e-9
        const auto y = exponentAtRelease / (0.85f + 0.025f * distanceDb);
        const auto y2 = y * y;
        return (1.0f + y) + y2 * ((0.5f + y * (1.0f / 6.0f)) + y2 * (1.0f / 24.0f));
    }

    void prepare (double sampleRate, float releaseMs) noexcept
    {
        lastReleaseMs = releaseMs;
        const auto shortestMs = 0.85f * releaseMs;
        exponentAtRelease = static_cast<float> (-6.9077553 / (releaseMs / 1000.0 * sampleRate));
        // the series stands for the whole band only where the release time's limits never bite
        isSeriesExact = shortestMs >= 10.0f && releaseMs <= 1500.0f && shortestMs / 1000.0f * sampleRate >= 1.0
                        && exponentAtRelease / 0.85f >= -0.05f;
    }

    float lastReleaseMs = -1.0f, exponentAtRelease = 0.0f; // reset whenever the sample rate changes
    bool isSeriesExact = false;
};

/** exp (-1 / (seconds x sample rate)) computed exactly, for coefficients set once per block or less. */
inline float exactCoefficient (double sampleRate, double seconds) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace OnePole
