#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** StackBlur: a box-like blur whose weights rise linearly from the edge of the window to radius + 1 at its centre,
    run along every row, then along every column. Each output is the weighted sum times a multiplier, shifted right,
    with one multiplier/shift pair per radius instead of a division. Message thread (it only touches the image). */
namespace StackBlur
{
inline constexpr int maxRadius = 254;

/** The multiplier and shift for each radius 0..254. The weights of radius r add up to (r + 1)^2; the shift is the
    smallest that keeps the multiplier above 256 (enough precision for 8-bit channels) and the multiplier is
    2^shift / (r + 1)^2 rounded up, so a flat area keeps its exact value rather than losing one step. */
struct Tables
{
    std::array<std::uint32_t, maxRadius + 1> multiply {};
    std::array<std::uint32_t, maxRadius + 1> shift {};
};

constexpr Tables makeTables() noexcept
{
    Tables t;

    for (int r = 0; r <= maxRadius; ++r)
    {
        const auto weightSum = (std::uint64_t) (r + 1) * (std::uint64_t) (r + 1);
        std::uint32_t s = 0;

        while ((std::uint64_t { 1 } << s) <= 256u * weightSum)
            ++s;

        t.shift[(size_t) r] = s;
        t.multiply[(size_t) r] = (std::uint32_t) (((std::uint64_t { 1 } << s) + weightSum - 1) / weightSum);
    }

    return t;
}

inline constexpr Tables tables = makeTables();
} // namespace StackBlur

/** Blurs the image in place with the given radius (clamped to 254; below 1 nothing happens). ARGB images blur all
    four bytes of each pixel, RGB images three, single-channel images one. Edges repeat the first and last pixel of
    each row and column. */
void stackBlur (juce::Image& image, int radius);
