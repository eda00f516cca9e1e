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

/** log2 of a positive normal float to within 1e-7, like fastLog2, but by a polynomial alone: no division, and
    terms paired so that few wait on each other. For the envelope's distance from the threshold, which its
    recursion waits on every sample. */
inline float quickLog2 (float x) noexcept
{
    std::int32_t bits = 0;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto exponent = (bits - 0x3f3504f3) >> 23; // mantissa taken in [sqrt 0.5, sqrt 2)
    bits -= exponent * (1 << 23);
    float m = 0.0f;
    std::memcpy (&m, &bits, sizeof (m));
    // a fit of log2 (1 + t) / t over that span
    const auto t = m - 1.0f;
    const auto t2 = t * t;
    const auto low = (1.44269502f - 0.721352935f * t) + t2 * (0.480916709f - 0.360225171f * t);
    const auto high = (0.287288874f - 0.249271825f * t) + t2 * (0.232652575f - 0.14275974f * t);
    return static_cast<float> (exponent) + t * (low + (t2 * t2) * high);
}

/** 20 log10 of a positive normal gain through quickLog2. */
inline float quickGainToDb (float gain) noexcept { return 6.0206f * quickLog2 (gain); }

/** 2^x for x from -125 up: the nearest whole power of two times a polynomial of what is left, within 1e-8 of
    the true value and exactly 1 at 0. For the gains taken once per sample, where a library power costs too much. */
inline float fastExp2 (float x) noexcept
{
    x = x > -125.0f ? x : -125.0f;      // the power of two stays a normal number
    constexpr auto magic = 12582912.0f; // 1.5 x 2^23: adding and taking it away rounds to the nearest whole
    const auto whole = (x + magic) - magic;
    const auto f = x - whole;
    // a fit of (2^f - 1) / f over -0.5..0.5, so that 2^0 is exactly 1
    auto q = 0.0013390863f + f * 0.00015453163f;
    q = 0.0096180826f + f * q;
    q = 0.055503571f + f * q;
    q = 0.24022651f + f * q;
    q = 0.69314719f + f * q;
    const auto fraction = 1.0f + f * q;
    std::int32_t bits = 0;
    std::memcpy (&bits, &fraction, sizeof (bits));
    bits += static_cast<std::int32_t> (whole) * (1 << 23);
    float result = 0.0f;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

/** toGain through fastExp2: within 1e-7 of it, for gains that move every sample. */
inline float fastToGain (float decibels) noexcept
{
    return decibels > -100.0f ? fastExp2 (decibels * (1.0f / 6.0205999f)) : 0.0f;
}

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
