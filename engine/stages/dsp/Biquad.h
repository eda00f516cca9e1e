#pragma once

#include "engine/stages/dsp/StereoLanes.h"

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

/** Both channels of a biquad with one design. The stereo step runs the two channels side by side in one SSE
    register, lane by lane the same operations in the same order as Biquad (snap to zero included), so it gives
    the same samples at half the instructions; one channel alone runs as Biquad does. */
struct alignas (16) StereoBiquad
{
    void setCoefficients (const juce::IIRCoefficients& design) noexcept
    {
        for (size_t i = 0; i < 5; ++i)
            for (auto& lane : c[i])
                lane = design.coefficients[i];
    }

    void reset() noexcept
    {
        v1 = {};
        v2 = {};
    }

    float processSample (int channel, float in) noexcept
    {
        const auto ch = (size_t) channel;
        auto out = c[0][0] * in + v1[ch];
        JUCE_SNAP_TO_ZERO (out);
        v1[ch] = c[1][0] * in - c[3][0] * out + v2[ch];
        v2[ch] = c[2][0] * in - c[4][0] * out;
        return out;
    }

#if LUMO_STEREO_SSE
    /** The filter for a run of samples with its state in locals, so a pass over a block keeps the state in
        registers rather than going through memory every sample; end() hands the state back. */
    struct Run
    {
        __m128 b0, b1, b2, a1, a2, v1, v2;

        __m128 process (__m128 in) noexcept
        {
            auto out = _mm_add_ps (_mm_mul_ps (b0, in), v1);
            // JUCE_SNAP_TO_ZERO for each lane: |out| <= 1e-8 (or NaN) becomes 0
            const auto isAudible = _mm_cmpgt_ps (StereoLanes::abs (out), _mm_set1_ps (1.0e-8f));
            out = _mm_and_ps (out, isAudible);
            v1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, in), _mm_mul_ps (a1, out)), v2);
            v2 = _mm_sub_ps (_mm_mul_ps (b2, in), _mm_mul_ps (a2, out));
            return out;
        }

        /** Two stereo runs side by side in one: first's lanes 0 and 1 in lanes 0 and 1, second's in 2 and 3. */
        static Run pair (const Run& first, const Run& second) noexcept
        {
            return { _mm_movelh_ps (first.b0, second.b0), _mm_movelh_ps (first.b1, second.b1),
                     _mm_movelh_ps (first.b2, second.b2), _mm_movelh_ps (first.a1, second.a1),
                     _mm_movelh_ps (first.a2, second.a2), _mm_movelh_ps (first.v1, second.v1),
                     _mm_movelh_ps (first.v2, second.v2) };
        }

        /** Hands a paired run's states back to the two runs it was made of. */
        void unpair (Run& first, Run& second) const noexcept
        {
            first.v1 = _mm_movelh_ps (v1, first.v1);
            first.v2 = _mm_movelh_ps (v2, first.v2);
            second.v1 = _mm_movehl_ps (second.v1, v1);
            second.v2 = _mm_movehl_ps (second.v2, v2);
        }

        /** process, but the state moves only in the lanes the mask marks: the others keep theirs, so the lanes of
            a filter without a sample this step are left as they were. */
        __m128 processWhere (__m128 in, __m128 mask) noexcept
        {
            const auto previous1 = v1, previous2 = v2;
            const auto out = process (in);
            v1 = StereoLanes::select (mask, v1, previous1);
            v2 = StereoLanes::select (mask, v2, previous2);
            return out;
        }
    };

    /** Two filters in one run, each lane with its own coefficients: first's left and right in lanes 0 and 1,
        second's in lanes 2 and 3. Filters in series run a sample apart, the second one behind. */
    static Run beginPair (const StereoBiquad& first, const StereoBiquad& second) noexcept
    {
        const auto pair = [&] (size_t i) { return _mm_movelh_ps (first.coefficient (i), second.coefficient (i)); };
        return { pair (0),
                 pair (1),
                 pair (2),
                 pair (3),
                 pair (4),
                 _mm_movelh_ps (_mm_load_ps (first.v1.data()), _mm_load_ps (second.v1.data())),
                 _mm_movelh_ps (_mm_load_ps (first.v2.data()), _mm_load_ps (second.v2.data())) };
    }

    static void endPair (const Run& run, StereoBiquad& first, StereoBiquad& second) noexcept
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (first.v1.data()), run.v1);
        _mm_storel_pi (reinterpret_cast<__m64*> (first.v2.data()), run.v2);
        _mm_storeh_pi (reinterpret_cast<__m64*> (second.v1.data()), run.v1);
        _mm_storeh_pi (reinterpret_cast<__m64*> (second.v2.data()), run.v2);
    }

    __m128 coefficient (size_t i) const noexcept { return _mm_load_ps (c[i].data()); }

    Run begin() const noexcept
    {
        return { coefficient (0), coefficient (1),         coefficient (2),        coefficient (3),
                 coefficient (4), _mm_load_ps (v1.data()), _mm_load_ps (v2.data()) };
    }

    void end (const Run& run) noexcept
    {
        _mm_store_ps (v1.data(), run.v1);
        _mm_store_ps (v2.data(), run.v2);
    }

    /** Left in lane 0, right in lane 1; the other lanes carry along whatever they hold. */
    __m128 processStereo (__m128 in) noexcept
    {
        auto run = begin();
        const auto out = run.process (in);
        end (run);
        return out;
    }
#endif

    // b0, b1, b2, a1, a2 over a0, each repeated in four lanes; passes until designed
    alignas (16) std::array<std::array<float, 4>, 5> c { { { 1.0f, 1.0f, 1.0f, 1.0f } } };
    alignas (16) std::array<float, 4> v1 {}, v2 {}; // lanes 0 and 1: left and right
};
