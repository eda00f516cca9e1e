#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

/** A coefficient that depends on the envelope near the threshold, tabulated for one release time and threshold
    over the envelope's float bits, nodes 1/256 octave apart: between two nodes the float is linear in its bits,
    so the coefficient is read by two loads and a multiply-add, where the envelope's recursion would otherwise wait
    on a logarithm, a division and a series every sample. Segments that hold a kink of the coefficient (at the
    threshold, and where the shortening ends) read as NaN, and their envelopes go the exact way. Audio thread. */
class NearThresholdTable
{
public:
    NearThresholdTable() = default;

    void clear() noexcept { releaseMs = thresholdDb = std::numeric_limits<float>::quiet_NaN(); }

    bool isFor (float release, float threshold) const noexcept
    {
        return release == releaseMs && threshold == thresholdDb;
    }

    /** Tabulates from low to high: pieceAt (envelope, coefficient) gives the coefficient and which smooth piece
        of it the envelope lies on; a segment whose ends lie on different pieces holds a kink. */
    template <typename PieceAt>
    void build (float release, float threshold, float low, float high, PieceAt&& pieceAt) noexcept
    {
        releaseMs = release;
        thresholdDb = threshold;
        firstBits = bitsOf (low) & ~segmentMask;
        numSegments = std::min (static_cast<int> ((bitsOf (high) - firstBits) >> shift) + 1, maxSegments);
        float value = 0.0f, nextValue = 0.0f;
        auto piece = pieceAt (envelopeAt (0), value);
        for (int k = 0; k < numSegments; ++k)
        {
            const auto nextPiece = pieceAt (envelopeAt (k + 1), nextValue);
            start[(size_t) k] = value;
            slope[(size_t) k] = nextPiece == piece ? nextValue - value : std::numeric_limits<float>::quiet_NaN();
            value = nextValue;
            piece = nextPiece;
        }
    }

    /** The coefficient for an envelope between the low and high the table was built for, or NaN on a kink. */
    float lookup (float envelope) const noexcept
    {
        const auto offset = bitsOf (envelope) - firstBits;
        const auto k = offset >> shift;
        if (k >= static_cast<std::uint32_t> (numSegments))
            return std::numeric_limits<float>::quiet_NaN();
        const auto fraction = static_cast<float> (offset & segmentMask) * (1.0f / static_cast<float> (1 << shift));
        return start[k] + slope[k] * fraction;
    }

private:
    static constexpr int shift = 15; // 2^23 mantissa steps per octave over 2^15: 256 segments
    static constexpr std::uint32_t segmentMask = (1u << shift) - 1u;
    static constexpr int maxSegments = 544; // 12.2 dB is 2.03 octaves, 519 segments

    static std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    float envelopeAt (int node) const noexcept
    {
        const auto bits = firstBits + (static_cast<std::uint32_t> (node) << shift);
        float x = 0.0f;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    float releaseMs = std::numeric_limits<float>::quiet_NaN(), thresholdDb = std::numeric_limits<float>::quiet_NaN();
    std::uint32_t firstBits = 0;
    int numSegments = 0;
    std::array<float, maxSegments> start {}, slope {};
};
