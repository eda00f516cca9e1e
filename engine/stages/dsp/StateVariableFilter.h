#pragma once

#include "engine/stages/dsp/StereoLanes.h"

#include <juce_core/juce_core.h>

#include <array>

#include <cmath>

/** Both channels of a topology-preserving state-variable filter with the same coefficients and arithmetic as
    JUCE's dsp::StateVariableTPTFilter (so the same samples), inline and without per-channel vectors. The stereo
    step runs the two channels side by side in one SSE register, lane by lane the same operations. */
class StateVariableFilter
{
public:
    enum class Type
    {
        lowPass,
        highPass
    };

    explicit StateVariableFilter (Type filterType = Type::lowPass) noexcept : type (filterType) {}

    /** The tangent is taken in double, as JUCE does; a cut-off below half the sample rate keeps it stable. */
    void setCutoff (float cutoffHz, double sampleRate) noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
        h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
    }

    void reset() noexcept
    {
        s1 = {};
        s2 = {};
    }

    float processSample (int channel, float x) noexcept
    {
        const auto c = (size_t) channel;
        const auto yHp = h * (x - s1[c] * (g + r2) - s2[c]);
        const auto yBp = yHp * g + s1[c];
        s1[c] = yHp * g + yBp;
        const auto yLp = yBp * g + s2[c];
        s2[c] = yBp * g + yLp;
        return type == Type::highPass ? yHp : yLp;
    }

#if LUMO_STEREO_SSE
    /** Left in lane 0, right in lane 1: the same values as processSample on each. */
    __m128 processStereo (__m128 x) noexcept
    {
        auto run = begin();
        const auto y = run.process (x);
        end (run);
        return type == Type::highPass ? y.highPass : y.lowPass;
    }

    struct Outputs
    {
        __m128 highPass, lowPass;
    };

    /** The filter for a run of samples with its state in locals (see StereoBiquad::Run). Each lane has its own
        coefficients, so two filters may share a run: lanes 0 and 1 one filter's left and right, 2 and 3 the
        other's (see beginPair). */
    struct Run
    {
        __m128 g, gPlusR2, h, s1, s2;

        Outputs process (__m128 x) noexcept
        {
            const auto yHp = _mm_mul_ps (h, _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (s1, gPlusR2)), s2));
            const auto yBp = _mm_add_ps (_mm_mul_ps (yHp, g), s1);
            s1 = _mm_add_ps (_mm_mul_ps (yHp, g), yBp);
            const auto yLp = _mm_add_ps (_mm_mul_ps (yBp, g), s2);
            s2 = _mm_add_ps (_mm_mul_ps (yBp, g), yLp);
            return { yHp, yLp };
        }
    };

    Run begin() const noexcept
    {
        return {
            _mm_set1_ps (g), _mm_set1_ps (g + r2), _mm_set1_ps (h), _mm_load_ps (s1.data()), _mm_load_ps (s2.data())
        };
    }

    void end (const Run& run) noexcept
    {
        _mm_store_ps (s1.data(), run.s1);
        _mm_store_ps (s2.data(), run.s2);
    }

    /** Two filters in one run: this one's left and right in lanes 0 and 1, the other's in lanes 2 and 3. */
    Run beginPair (const StateVariableFilter& other) const noexcept
    {
        const auto pair = [] (float mine, float theirs) { return _mm_setr_ps (mine, mine, theirs, theirs); };
        return { pair (g, other.g),
                 pair (g + r2, other.g + other.r2),
                 pair (h, other.h),
                 _mm_movelh_ps (_mm_load_ps (s1.data()), _mm_load_ps (other.s1.data())),
                 _mm_movelh_ps (_mm_load_ps (s2.data()), _mm_load_ps (other.s2.data())) };
    }

    void endPair (const Run& run, StateVariableFilter& other) noexcept
    {
        // lanes 2 and 3 of each state are unused: only 0 and 1 are handed back
        _mm_storel_pi (reinterpret_cast<__m64*> (s1.data()), run.s1);
        _mm_storel_pi (reinterpret_cast<__m64*> (s2.data()), run.s2);
        _mm_storeh_pi (reinterpret_cast<__m64*> (other.s1.data()), run.s1);
        _mm_storeh_pi (reinterpret_cast<__m64*> (other.s2.data()), run.s2);
    }
#endif

private:
    static constexpr float resonance = 0.707f; // Butterworth
    Type type;
    float r2 = static_cast<float> (1.0 / resonance);
    float g = 0.0f, h = 1.0f;
    alignas (16) std::array<float, 4> s1 {}, s2 {}; // lanes 0 and 1: left and right
};
