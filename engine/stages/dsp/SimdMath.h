#pragma once

#include "engine/stages/dsp/StereoLanes.h"

/** Four samples at a time in one SSE register, for the memoryless work of the engine's passes (the level
    conversions, the gains, the transformer's output stage). Each helper takes the exact comparisons, operations
    and operand order of the scalar function it stands for, so every lane gives the bits the scalar code gives. */
#if LUMO_STEREO_SSE
namespace SimdMath
{
/** std::max (a, b) in each lane: b only where a < b, so ties and NaNs resolve as std::max resolves them. */
inline __m128 max (__m128 a, __m128 b) noexcept { return _mm_max_ps (b, a); }

/** std::min (a, b) in each lane, likewise. */
inline __m128 min (__m128 a, __m128 b) noexcept { return _mm_min_ps (b, a); }

/** Decibels::fastLog2, operation for operation, four at once: the same values to the bit. */
inline __m128 fastLog2 (__m128 x) noexcept
{
    const auto bits = _mm_castps_si128 (x);
    const auto exponent = _mm_sub_epi32 (_mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff)),
                                         _mm_set1_epi32 (126)); // mantissa taken in [0.5, 1)
    const auto m = _mm_castsi128_ps (
        _mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 ((int) 0x807fffffu)), _mm_set1_epi32 (0x3f000000)));
    const auto t = _mm_sub_ps (m, _mm_set1_ps (1.0f));
    const auto nested = [t] (float c0, float c1, float c2, float c3, float c4) {
        // c0 + t * (c1 + t * (c2 + t * (c3 + t * c4)))
        auto v = _mm_add_ps (_mm_set1_ps (c3), _mm_mul_ps (t, _mm_set1_ps (c4)));
        v = _mm_add_ps (_mm_set1_ps (c2), _mm_mul_ps (t, v));
        v = _mm_add_ps (_mm_set1_ps (c1), _mm_mul_ps (t, v));
        return _mm_add_ps (_mm_set1_ps (c0), _mm_mul_ps (t, v));
    };
    const auto num = _mm_mul_ps (t, nested (7560.0f, 15120.0f, 9870.0f, 2310.0f, 137.0f));
    auto den = _mm_add_ps (_mm_set1_ps (900.0f), _mm_mul_ps (t, _mm_set1_ps (30.0f)));
    den = _mm_add_ps (_mm_set1_ps (6300.0f), _mm_mul_ps (t, den));
    den = _mm_add_ps (_mm_set1_ps (16800.0f), _mm_mul_ps (t, den));
    den = _mm_add_ps (_mm_set1_ps (18900.0f), _mm_mul_ps (t, den));
    den = _mm_add_ps (_mm_set1_ps (7560.0f), _mm_mul_ps (t, den));
    return _mm_add_ps (_mm_cvtepi32_ps (exponent), _mm_div_ps (_mm_mul_ps (_mm_set1_ps (1.442695f), num), den));
}

/** Decibels::fastGainToDb four at once, to the bit: tiny, zero or NaN gains read as 1e-20. */
inline __m128 fastGainToDb (__m128 gain) noexcept
{
    const auto floor = _mm_set1_ps (1.0e-20f);
    const auto floored = StereoLanes::select (_mm_cmpgt_ps (gain, floor), gain, floor);
    return _mm_mul_ps (_mm_set1_ps (6.0206f), fastLog2 (floored));
}

/** Decibels::fastExp2, operation for operation, four at once: the same values to the bit. */
inline __m128 fastExp2 (__m128 x) noexcept
{
    x = _mm_max_ps (x, _mm_set1_ps (-125.0f));
    const auto magic = _mm_set1_ps (12582912.0f);
    const auto whole = _mm_sub_ps (_mm_add_ps (x, magic), magic);
    const auto f = _mm_sub_ps (x, whole);
    auto q = _mm_add_ps (_mm_set1_ps (0.0013390863f), _mm_mul_ps (f, _mm_set1_ps (0.00015453163f)));
    q = _mm_add_ps (_mm_set1_ps (0.0096180826f), _mm_mul_ps (f, q));
    q = _mm_add_ps (_mm_set1_ps (0.055503571f), _mm_mul_ps (f, q));
    q = _mm_add_ps (_mm_set1_ps (0.24022651f), _mm_mul_ps (f, q));
    q = _mm_add_ps (_mm_set1_ps (0.69314719f), _mm_mul_ps (f, q));
    const auto fraction = _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (f, q));
    return _mm_castsi128_ps (
        _mm_add_epi32 (_mm_castps_si128 (fraction), _mm_slli_epi32 (_mm_cvttps_epi32 (whole), 23)));
}

/** One value through a four-lane function, so a single sample gets exactly what it would get among four. */
template <typename Function> float scalar (Function&& function, float x) noexcept
{
    return _mm_cvtss_f32 (function (_mm_set1_ps (x)));
}
} // namespace SimdMath
#endif
