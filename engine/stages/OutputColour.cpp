#include "engine/stages/OutputColour.h"

#include <cmath>

namespace
{
using Tables = std::array<OutputColour::Table, 4>;

// One period of ten harmonics with seeded amplitudes and phases: smooth, zero mean, band-limited. The seeds were
// picked so that each table's trough lies between -0.80 and -0.86 once its crest is scaled to exactly 1.
Tables makeTables()
{
    static constexpr std::array<std::uint32_t, 4> seeds { 9u, 60u, 99u, 87u };
    Tables tables {};
    for (size_t t = 0; t < tables.size(); ++t)
    {
        auto state = seeds[t];
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return (double) state / 4294967296.0;
        };
        std::array<double, 10> amplitude {}, offset {};
        for (size_t h = 0; h < amplitude.size(); ++h)
        {
            amplitude[h] = (0.35 + 0.65 * next()) / (double) (h + 1);
            offset[h] = next() * juce::MathConstants<double>::twoPi;
        }

        std::array<double, OutputColour::tableSize> wave {};
        auto crest = 0.0;
        for (size_t n = 0; n < wave.size(); ++n)
        {
            auto v = 0.0;
            for (size_t h = 0; h < amplitude.size(); ++h)
                v += amplitude[h]
                     * std::sin (juce::MathConstants<double>::twoPi * (double) (h + 1) * (double) n
                                     / OutputColour::tableSize
                                 + offset[h]);
            wave[n] = v;
            crest = std::max (crest, v);
        }
        for (size_t n = 0; n < wave.size(); ++n)
            tables[t][n] = (float) (wave[n] / crest);
    }
    return tables;
}

// Built once when the library loads, never on the audio thread.
const Tables lfoWavetables = makeTables();
} // namespace

const OutputColour::Table& OutputColour::getTable (int index) noexcept { return lfoWavetables[(size_t) (index & 3)]; }
