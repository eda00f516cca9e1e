#pragma once

#include <algorithm>

/** Guards for filter design inputs, shared by every stage that designs a fixed biquad. */
namespace DesignLimits
{
/** A host may hand over a rate of 0 or less before it knows better; design for the common default then. */
inline double sanitiseSampleRate (double sampleRate) noexcept { return sampleRate > 0.0 ? sampleRate : 44100.0; }

/** Keeps a design frequency safely below Nyquist: at low rates a biquad designed at or above half the rate
    turns unstable. Never bites at 44.1 kHz and above for the frequencies the stages use. */
inline double limitFrequency (double frequencyHz, double sampleRate) noexcept
{
    return std::min (frequencyHz, 0.45 * sampleRate);
}
} // namespace DesignLimits
