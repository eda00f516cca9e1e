#pragma once

#include <algorithm>
#include <cmath>

/** Small conversions shared by the colour, tone and output stages; pure functions, any thread. */
namespace stagemath
{
/** dB to a linear gain, with everything at or below -100 dB counting as silence. */
inline float gainFromDb (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

/** Fixed biquad designs stay clear of Nyquist, so odd host rates cannot make them unstable. */
inline double limitDesignFrequency (double hz, double sampleRate) noexcept
{
    return std::min (hz, 0.45 * sampleRate);
}

/** One-pole smoothing coefficient for a time constant in seconds. */
inline float onePoleCoeff (double seconds, double sampleRate) noexcept
{
    return (float) std::exp (-1.0 / (seconds * sampleRate));
}
} // namespace stagemath
