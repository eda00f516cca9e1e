#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

/** Level conversions shared by the engine's stages; pure, callable on any thread. */
namespace Decibels
{
/** 10^(dB/20), or exactly 0 at -100 dB and below, the engine's silence floor. */
inline float toGain (float decibels) noexcept { return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f; }

/** Like toGain, but never below 1e-6 so that multiplicative ramps never reach zero. */
inline float toGainFloored (float decibels) noexcept
{
    return decibels > -100.0f ? std::fmax (std::pow (10.0f, decibels * 0.05f), 1.0e-6f) : 1.0e-6f;
}

/** 20 log10 (gain) with the -100 dB floor; exact, for the meters and the gain computer. */
inline float fromGain (float gain) noexcept
{
    return gain > 0.0f ? std::fmax (20.0f * std::log10 (gain), -100.0f) : -100.0f;
}

/** log2 of a positive normal float from its exponent and a rational fit of the mantissa, for the per-sample
    statistics and release paths where a library logarithm per sample and channel would cost too much. */
inline float fastLog2 (float x) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto exponent = static_cast<int> ((bits >> 23) & 0xffu) - 126; // mantissa taken in [0.5, 1)
    bits = (bits & 0x807fffffu) | 0x3f000000u;
    float m = 0.0f;
    std::memcpy (&m, &bits, sizeof (m));
    const auto t = m - 1.0f;
    const auto num = t * (7560.0f + t * (15120.0f + t * (9870.0f + t * (2310.0f + t * 137.0f))));
    const auto den = 7560.0f + t * (18900.0f + t * (16800.0f + t * (6300.0f + t * (900.0f + t * 30.0f))));
    return static_cast<float> (exponent) + 1.442695f * num / den;
}

/** Fast 20 log10 for positive gains; tiny, zero or NaN gains read as 1e-20 (-400 dB). The floor is taken as
    std::fmax takes it, but inline: the library call cost more than the logarithm. */
inline float fastGainToDb (float gain) noexcept { return 6.0206f * fastLog2 (gain > 1.0e-20f ? gain : 1.0e-20f); }

/** fastGainToDb that remembers its last argument: an envelope or gain that holds still needs no new logarithm. */
struct FastGainToDbCache
{
    float get (float gain) noexcept
    {
        if (gain != lastGain) // NaN never compares equal, so it is always computed afresh
        {
            lastGain = gain;
            lastDb = fastGainToDb (gain);
        }
        return lastDb;
    }

    float lastGain = -1.0f, lastDb = fastGainToDb (-1.0f);
};
} // namespace Decibels
