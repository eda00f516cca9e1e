#pragma once

#include <juce_audio_basics/juce_audio_basics.h> // JUCE_USE_SSE_INTRINSICS

/** Stereo samples side by side in one SSE register: left in lane 0, right in lane 1, the other two lanes zero
    and ignored. Each lane goes through the same IEEE operations in the same order as the one-channel code, so
    the results are the same to the bit; only the instruction count halves. Where SSE is missing the stages keep
    their one-channel path. */
#if JUCE_INTEL && JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>
#define LUMO_STEREO_SSE 1

// For the small lambdas of a pass's loop, which must be inlined for their filter states to stay in registers;
// forcedinline cannot mark a lambda.
#if defined(__GNUC__)
#define LUMO_INLINE_LAMBDA __attribute__ ((always_inline))
#else
#define LUMO_INLINE_LAMBDA
#endif

namespace StereoLanes
{
inline __m128 load (float left, float right) noexcept { return _mm_setr_ps (left, right, 0.0f, 0.0f); }
inline float left (__m128 v) noexcept { return _mm_cvtss_f32 (v); }
inline float right (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

/** mask ? a : b, lane by lane. */
inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

/** std::abs, lane by lane. */
inline __m128 abs (__m128 v) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), v); }

/** juce::jlimit (lower, upper, v) for lower below upper, with its exact comparisons: MINPS gives upper only where
    upper < v and MAXPS gives lower only where lower > v, so ties, zeros of either sign and NaNs come out as
    they do there. */
inline __m128 limit (__m128 lower, __m128 upper, __m128 v) noexcept
{
    return _mm_max_ps (lower, _mm_min_ps (upper, v));
}
} // namespace StereoLanes
#else
#define LUMO_STEREO_SSE 0
#endif
