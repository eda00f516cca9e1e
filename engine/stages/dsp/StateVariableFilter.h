#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** One channel of a topology-preserving state-variable filter with the same coefficients and arithmetic as
    JUCE's dsp::StateVariableTPTFilter (so the same samples), inline and without per-channel vectors: the output
    stage runs four of them per stereo frame. */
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

    void reset() noexcept { s1 = s2 = 0.0f; }

    float processSample (float x) noexcept
    {
        const auto yHp = h * (x - s1 * (g + r2) - s2);
        const auto yBp = yHp * g + s1;
        s1 = yHp * g + yBp;
        const auto yLp = yBp * g + s2;
        s2 = yBp * g + yLp;
        return type == Type::highPass ? yHp : yLp;
    }

private:
    static constexpr float resonance = 0.707f; // Butterworth
    Type type;
    float r2 = static_cast<float> (1.0 / resonance);
    float g = 0.0f, h = 1.0f, s1 = 0.0f, s2 = 0.0f;
};
