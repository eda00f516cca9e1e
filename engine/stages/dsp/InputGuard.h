#pragma once

#include <cstdint>
#include <cstring>

/** Keeps non-finite host samples out of the engine: one NaN or infinity would otherwise stay in every filter and
    envelope it reaches, and the output would never recover. Audio thread, no allocation. */
namespace inputguard
{
inline bool isFiniteSample (float x) noexcept
{
    // by the bits, so it holds whatever floating-point flags the build uses
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

/** Replaces every NaN or infinite sample with silence. */
inline void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = isFiniteSample (samples[i]) ? samples[i] : 0.0f;
}
} // namespace inputguard
