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
        const auto gv = _mm_set1_ps (g);
        const auto state1 = _mm_load_ps (s1.data()), state2 = _mm_load_ps (s2.data());
        const auto yHp = _mm_mul_ps (_mm_set1_ps (h),
                                     _mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (state1, _mm_set1_ps (g + r2))), state2));
        const auto yBp = _mm_add_ps (_mm_mul_ps (yHp, gv), state1);
        _mm_store_ps (s1.data(), _mm_add_ps (_mm_mul_ps (yHp, gv), yBp));
        const auto yLp = _mm_add_ps (_mm_mul_ps (yBp, gv), state2);
        _mm_store_ps (s2.data(), _mm_add_ps (_mm_mul_ps (yBp, gv), yLp));
        return type == Type::highPass ? yHp : yLp;
    }
#endif

private:
    static constexpr float resonance = 0.707f; // Butterworth
    Type type;
    float r2 = static_cast<float> (1.0 / resonance);
    float g = 0.0f, h = 1.0f;
    alignas (16) std::array<float, 4> s1 {}, s2 {}; // lanes 0 and 1: left and right
};
