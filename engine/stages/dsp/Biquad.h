#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** One channel of a biquad in the same transposed arrangement and arithmetic as JUCE's IIRFilter, so it gives
    the same samples, but inline and without a lock: the colour and tone stages run several of them per sample
    and redesign them only on the audio thread. */
struct Biquad
{
    void setCoefficients (const juce::IIRCoefficients& design) noexcept
    {
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = design.coefficients[i];
    }

    void reset() noexcept { v1 = v2 = 0.0f; }

    float processSample (float in) noexcept
    {
        auto out = c[0] * in + v1;
        JUCE_SNAP_TO_ZERO (out);
        v1 = c[1] * in - c[3] * out + v2;
        v2 = c[2] * in - c[4] * out;
        return out;
    }

    std::array<float, 5> c { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }; // b0, b1, b2, a1, a2 over a0; passes until designed
    float v1 = 0.0f, v2 = 0.0f;
};
