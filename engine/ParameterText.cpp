/*
 * Supplies the normalised mappings and host texts that the layout attaches to parameters. A
 * two-segment range is linear up to its centre. Filter travels keep an off zone at one end and run
 * linearly from 10 Hz to a pivot, then logarithmically to 20 kHz. Text functions print and parse
 * filter hertz, the off word and side-chain steps. Parsing goes through parseParameterText, which
 * strips one unit suffix before reading a decimal number.
 */
#include "engine/ParameterText.h"

#include "engine/FilterValues.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float hpfMaxHz = 20000.0f;
constexpr float lowestFilterHz = 10.0f;

// Logarithmic part of a filter travel: from the pivot at t = 0 to 20 kHz at t = 1.
float logTravel (float pivotHz, float t)
{
    // This is pivot × (20000/pivot)^t, so t = 0 gives the pivot and t = 1 gives 20000, and
    // logPosition is its inverse.
    return static_cast<float> (pivotHz * std::pow (hpfMaxHz / pivotHz, static_cast<double> (t)));
}

float logPosition (float pivotHz, float valueHz)
{
    return static_cast<float> (std::log (static_cast<double> (valueHz) / pivotHz)
                               / std::log (static_cast<double> (hpfMaxHz) / pivotHz));
}

bool isOffText (const juce::String& text)
{
    // The check trims and ignores case, so " OFF " and "Off" both count.
    return text.trim().equalsIgnoreCase ("off");
}
} // namespace

juce::NormalisableRange<float> makeTwoSegmentRange (const juce::NormalisableRange<float>& base)
{
    const auto start = base.start;
    const auto end = base.end;
    // The base curve's value at half travel becomes the joint, so both halves meet there.
    const auto centre = base.convertFrom0to1 (0.5f);

    juce::NormalisableRange<float> range {
        start,
        end,
        [base, start, centre] (float, float, float normalised) {
            // The input is clamped first; for release (10 to 1500 ms, centre 100), x = 0.25 then
            // gives 10 + 90 × 0.5 = 55 ms.
            const auto x = juce::jlimit (0.0f, 1.0f, normalised);
            // The lower half is a straight line so that short release times get fine resolution.
            if (x <= 0.5f)
                return start + (centre - start) * 2.0f * x;
            return base.convertFrom0to1 (x);
        },
        [base, start, end, centre] (float, float, float value) {
            const auto v = juce::jlimit (start, end, value);
            if (v <= centre)
                return (v - start) / (centre - start) * 0.5f;
            return base.convertTo0to1 (v);
        },
        nullptr
    };
    range.interval = base.interval; // JUCE's interval snapping applies
    return range;
}

float hpfFrom0To1 (float, float, float normalised)
{
    const auto x = juce::jlimit (0.0f, 1.0f, normalised);
    if (x <= filterOffZone)
        return 0.0f;
    // c rescales the travel after the off zone back to 0..1, so the filter's own curve starts at
    // 10 Hz right where the off zone ends.
    const auto c = (x - filterOffZone) / (1.0f - filterOffZone);
    if (c <= 0.5f)
        return lowestFilterHz + 2.0f * c * (hpfPivotHz - lowestFilterHz);
    return logTravel (hpfPivotHz, 2.0f * (c - 0.5f));
}

float hpfTo0To1 (float, float, float valueHz)
{
    auto rounded = roundHalfAwayFromZero (valueHz);
    if (rounded < 10)
        return 0.0f;
    const auto a = static_cast<float> (juce::jmin (rounded, 20000));
    if (a <= hpfPivotHz)
        return filterOffZone
               + (a - lowestFilterHz) / juce::jmax (hpfPivotHz - lowestFilterHz, 0.0001f) * (1.0f - filterOffZone)
                     * 0.5f;
    const auto t = logPosition (hpfPivotHz, a);
    return juce::jlimit (filterOffZone, 1.0f, filterOffZone + (0.5f + 0.5f * t) * (1.0f - filterOffZone));
}

float lpfFrom0To1 (float, float, float normalised)
{
    const auto x = juce::jlimit (0.0f, 1.0f, normalised);
    // The off zone sits at the top of the travel here, mirroring the high-pass.
    if (x >= 1.0f - filterOffZone)
        return 20001.0f;
    const auto y = x / (1.0f - filterOffZone);
    if (y <= 0.5f)
        return lowestFilterHz + 2.0f * y * (lpfPivotHz - lowestFilterHz);
    return logTravel (lpfPivotHz, 2.0f * (y - 0.5f));
}

float lpfTo0To1 (float, float, float valueHz)
{
    const auto rounded = roundHalfAwayFromZero (valueHz);
    if (rounded > 20000)
        return 1.0f;
    const auto b = static_cast<float> (juce::jlimit (10, 20000, rounded));
    if (b <= lpfPivotHz)
        return (b - lowestFilterHz) / juce::jmax (lpfPivotHz - lowestFilterHz, 0.0001f) * (1.0f - filterOffZone)
               * 0.5f;
    const auto t = logPosition (lpfPivotHz, b);
    return juce::jlimit (0.0f, 1.0f - filterOffZone, (0.5f + 0.5f * t) * (1.0f - filterOffZone));
}

juce::String hpfTextFromValue (float value, int)
{
    if (roundHalfAwayFromZero (value) < 10)
        return "OFF";
    return juce::String (roundHalfToEven (value));
}

float hpfTextToValue (const juce::String& text)
{
    if (isOffText (text))
        return 0.0f;
    // "5" sanitises to off (0) and "25000 Hz" to 20000, with the suffix stripped by
    // parseParameterText.
    return sanitiseHpfValue (static_cast<float> (roundHalfAwayFromZero (parseParameterText (text))));
}

juce::String lpfTextFromValue (float value, int)
{
    if (roundHalfAwayFromZero (value) > 20000)
        return "OFF";
    return juce::String (roundHalfToEven (value));
}

float lpfTextToValue (const juce::String& text)
{
    if (isOffText (text))
        return 20001.0f;
    // "25000" becomes the off value 20001, and anything below 10 Hz becomes 10.
    return sanitiseLpfValue (static_cast<float> (roundHalfAwayFromZero (parseParameterText (text))));
}

juce::String scHpfValueToText (float value)
{
    const auto index = roundHalfToEven (value);
    if (index <= 0)
        return "Off";
    // Step 1 shows "10 Hz" and step 241 shows "250 Hz".
    return juce::String (static_cast<int> (scHpfIndexToHz (index))) + " Hz";
}

juce::String scHpfTextFromValue (float value, int)
{
    return scHpfValueToText (value);
}

float scHpfTextToValue (const juce::String& text)
{
    if (isOffText (text))
        return 0.0f;
    const auto hz = roundHalfToEven (parseParameterText (text));
    // This is the inverse of index + 9: "120 Hz" gives step 111, 9 Hz or less gives off, and
    // anything above 250 Hz gives step 241.
    return hz > 9 ? static_cast<float> (juce::jmin (hz - 9, 241)) : 0.0f;
}

float parseParameterText (const juce::String& text)
{
    auto number = text.trim();

    // At most one unit suffix; "hz" lets a filter's own displayed text ("120 Hz") parse back to its value.
    for (const auto* suffix : { "%", "db", "ms", "sec", "s", "x", "hz" })
    {
        // "ms" and "sec" are tried before "s", so "2 sec" loses all three letters and "5 ms" keeps
        // no stray m.
        if (number.endsWithIgnoreCase (suffix))
        {
            number = number.dropLastCharacters (static_cast<int> (std::strlen (suffix))).trim();
            break;
        }
    }

    double value = 0.0;
    // A text that does not parse as a decimal number gives 0.
    return parseDecimalNumber (number, value) ? static_cast<float> (value) : 0.0f;
}

