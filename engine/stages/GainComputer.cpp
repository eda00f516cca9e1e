#include "engine/stages/GainComputer.h"

#include <algorithm>
#include <cmath>

namespace
{
struct TypeRatio
{
    float base, growthOver12Db;
};

// ratios grow with the overshoot; the last type has its own programme-dependent curve
constexpr TypeRatio typeRatios[] = { { 5.0f, 1.5f }, { 3.5f, 1.5f }, { 4.5f, 0.4f }, { 2.5f, 0.0f } };

float smoothStep (float t) noexcept { return t * t * (3.0f - 2.0f * t); }
} // namespace

void GainComputer::prepare (double sampleRate, float newThresholdDb, bool isSoftKnee) noexcept
{
    thresholdSmooth.reset (sampleRate, thresholdRampSeconds);
    kneeHardnessSmooth.reset (sampleRate, kneeRampSeconds);
    snap (newThresholdDb, isSoftKnee);
}

void GainComputer::snap (float newThresholdDb, bool isSoftKnee) noexcept
{
    thresholdSmooth.setCurrentAndTargetValue (newThresholdDb);
    kneeHardnessSmooth.setCurrentAndTargetValue (kneeTarget (isSoftKnee));
    kneeHardness = kneeHardnessSmooth.getCurrentValue();
}

void GainComputer::setBlockTarget (float newThresholdDb, bool isSoftKnee, int compressorType) noexcept
{
    thresholdSmooth.setTargetValue (newThresholdDb);
    kneeHardnessSmooth.setTargetValue (kneeTarget (isSoftKnee));
    type = juce::jlimit (0, 3, compressorType);
    typeOffsetDb = type == 1 ? -2.0f : 0.0f;
}

GainComputer::Gain
GainComputer::compute (float envelope, float thresholdDb, int compressorType, float kneeHardness) noexcept
{
    // 20 log10 and 10^(x/20) through base 2: the same values to a rounding, at a fraction of the cost per sample
    constexpr float decibelsPerOctave = 6.0205999f, octavesPerDecibel = 1.0f / decibelsPerOctave;
    const auto v = envelope + 1.0e-20f;
    const auto levelDb = v > 0.0f ? std::max (decibelsPerOctave * std::log2 (v), -100.0f) : -100.0f;
    const auto over = levelDb - thresholdDb;
    const auto overshoot = std::max (over, 0.0f);

    const auto kneeWidth = (std::max (-thresholdDb, 0.0f) * 0.35f + 2.5f) * (1.0f - kneeHardness);

    const auto t = juce::jlimit (0, 3, compressorType);
    const auto ratio = t == 3 ? 2.5f + 0.5f * smoothStep (juce::jlimit (0.0f, 1.0f, (overshoot - 8.0f) / 6.0f))
                                    + 1.25f * smoothStep (juce::jlimit (0.0f, 1.0f, (overshoot - 14.0f) / 10.0f))
                              : typeRatios[t].base + typeRatios[t].growthOver12Db * std::min (overshoot, 12.0f) / 12.0f;
    const auto slope = 1.0f - 1.0f / ratio;

    auto changeDb = 0.0f;
    if (kneeWidth < 1.0e-6f)
    {
        changeDb = over > 0.0f ? -slope * over : 0.0f;
    }
    else if (over <= -kneeWidth * 0.5f)
    {
        changeDb = 0.0f;
    }
    else if (over < kneeWidth * 0.5f)
    {
        const auto intoKnee = over + kneeWidth * 0.5f;
        changeDb = -slope * intoKnee * intoKnee / (2.0f * kneeWidth);
    }
    else
    {
        changeDb = -slope * over;
    }

    // deep reduction is softened a little: 1 % per dB, at most 15 %
    changeDb = std::max (changeDb, -48.0f);
    changeDb *= juce::jlimit (0.85f, 1.0f, 1.0f - 0.01f * std::abs (changeDb));

    return { changeDb > -100.0f ? std::exp2 (changeDb * octavesPerDecibel) : 0.0f, changeDb };
}
