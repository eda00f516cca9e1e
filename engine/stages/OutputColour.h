#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** The modulated output colour: a faint biased tanh whose drive wanders with two very slow wavetable
    oscillators, one per channel. Audio thread. */
class OutputColour
{
public:
    static constexpr int tableSize = 2048;
    using Table = std::array<float, tableSize>;

    OutputColour() = default;

    float processSample (int channel, float x) noexcept
    {
        const auto c = (size_t) channel;
        const auto q = wavetableLfo (phase[c], increments[c], channel);
        return driveCurve (x, 1.008f + 0.004f * q, 0.0012f * q, 0.01f);
    }

    /** Steps the phase by the increment (wrapping at 2^32) and reads the table with linear interpolation. */
    static float wavetableLfo (std::uint32_t& phase, std::uint32_t increment, int table) noexcept
    {
        phase += increment;
        const auto& t = getTable (table & 3);
        const auto i = phase >> 21;
        const auto frac = (float) (phase & 0x1FFFFFu) * (1.0f / 2097152.0f);
        return t[i] + (t[(i + 1) & (tableSize - 1)] - t[i]) * frac;
    }

    /** A biased tanh with its small-signal slope normalised to 1 and its offset removed, mixed in by amount. */
    static float driveCurve (float x, float k, float bias, float amount) noexcept
    {
        const auto e = std::tanh (k * bias);
        const auto f = std::tanh (k * (x + bias));
        const auto slope = std::max (k * (1.0f - e * e), 0.05f);
        return x + ((f - e) / slope - x) * amount;
    }

    static const Table& getTable (int index) noexcept;

private:
    // Per-sample increments: periods of about 145 s and 114 s at 48 kHz, so the two sides never move together.
    static constexpr std::array<std::uint32_t, 2> increments { 619u, 787u };
    std::array<std::uint32_t, 2> phase { 0x0F0F1357u, 0xF0F02468u }; // never reset: the colour keeps wandering

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputColour)
};
