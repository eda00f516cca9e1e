/*
 * Converts raw filter values to whole hertz, to the off values 0 (high-pass) and 20001 (low-pass),
 * to on/off flags and to design cut-offs. All of it goes through the two roundings, which map NaN
 * to 0 and clamp to ±1e9 before converting.
 */
#include "engine/FilterValues.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
// Parameter values never come near this; it only keeps a hostile value from overflowing the conversion.
constexpr float integerLimit = 1.0e9f;

float limitForRounding (float value) noexcept
{
    return juce::jlimit (-integerLimit, integerLimit, value);
}
} // namespace

int roundHalfAwayFromZero (float value) noexcept
{
    // NaN is checked first because the clamp's comparisons are false for NaN, so it would pass
    // straight through.
    if (std::isnan (value))
        return 0;
    return static_cast<int> (std::round (limitForRounding (value)));
}

int roundHalfToEven (float value) noexcept
{
    if (std::isnan (value))
        return 0;
    return juce::roundToInt (limitForRounding (value));
}

float sanitiseHpfValue (float value) noexcept
{
    const auto rounded = roundHalfAwayFromZero (value);
    // 9.4 rounds to 9 and is stored as off (0), 9.5 rounds to 10 and stays, and 25000 becomes
    // 20000.
    return rounded < 10 ? 0.0f : static_cast<float> (juce::jmin (rounded, 20000));
}

float sanitiseLpfValue (float value) noexcept
{
    const auto rounded = roundHalfAwayFromZero (value);
    return rounded > 20000 ? 20001.0f : static_cast<float> (juce::jlimit (10, 20000, rounded));
}

bool isHpfActive (float value) noexcept
{
    return roundHalfAwayFromZero (value) >= 10;
}

bool isLpfActive (float value) noexcept
{
    return roundHalfAwayFromZero (value) <= 20000;
}

float hpfDesignCutoff (float value) noexcept
{
    const auto rounded = roundHalfAwayFromZero (value);
    return rounded < 10 ? 10.0f : static_cast<float> (juce::jmin (rounded, 20000));
}

float lpfDesignCutoff (float value, double sampleRate) noexcept
{
    const auto rounded = roundHalfAwayFromZero (value);
    const auto cutoff = rounded > 20000 ? 20000 : juce::jmax (rounded, 10);
    // At 32 kHz the cap 0.49 × rate is 15680 Hz and wins over a 20000 Hz setting.
    return juce::jmin (static_cast<float> (0.49 * sampleRate), static_cast<float> (cutoff));
}

float scHpfIndexToHz (int index) noexcept
{
    if (index <= 0)
        return 0.0f;
    return index >= 242 ? 250.0f : static_cast<float> (index + 9);
}
