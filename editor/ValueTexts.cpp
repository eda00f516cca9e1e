#include "editor/ValueTexts.h"

#include "engine/ParameterTable.h"
#include "ui/controls/InteractiveSlider.h"

#include <cmath>

namespace
{
// Knob texts never show a negative zero.
juce::String withoutNegativeZero (const juce::String& text, const char* negativeZero, const char* zero)
{
    return text == negativeZero ? juce::String (zero) : text;
}

// The strict number rules of the knobs' own inline editor, so both places read a typed value alike.
std::optional<double> parseNumericText (const juce::String& text) { return InteractiveSlider::parseNumber (text); }

constexpr double detailSpanDb = 6.0; // what the Detail slider shows from bottom to top
} // namespace

namespace ValueTexts
{
juce::String gainValueText (double decibels)
{
    const auto v = std::abs (decibels) < 0.05 ? 0.0 : decibels;
    return withoutNegativeZero (juce::String (v, 1), "-0.0", "0.0") + " dB";
}

juce::String releaseValueText (double milliseconds)
{
    const auto v = std::abs (milliseconds) < 0.05 ? 0.0 : milliseconds;
    return juce::String (juce::roundToInt (v)) + " ms";
}

juce::String detailTextForProportion (double proportion)
{
    const auto p = juce::jlimit (0.0, 1.0, proportion);
    return withoutNegativeZero (juce::String (p * detailSpanDb, 2), "-0.00", "0.00") + " dB";
}

juce::String driveTextForProportion (double proportion)
{
    const auto p = juce::jlimit (0.0, 1.0, proportion);
    return juce::String (juce::roundToInt (p * 100.0)) + "%";
}

juce::String hpfValueText (double hertz)
{
    if (std::round (hertz) < 10.0) // halves away from zero, as the filter's own off rule
        return "OFF";

    return juce::String (juce::roundToInt (hertz));
}

juce::String mixValueText (double mix) { return juce::String (juce::roundToInt (mix * 100.0)) + "%"; }

juce::String lpfValueText (double hertz)
{
    if (std::round (hertz) > 20000.0)
        return "OFF";

    return juce::String (juce::roundToInt (hertz));
}

Formatter formatterFor (const char* parameterId)
{
    const auto* row = findParameter (parameterId);
    switch (row != nullptr ? row->text : TextRule::twoDecimals)
    {
        case TextRule::gainDb:
            return gainValueText;
        case TextRule::milliseconds:
            return releaseValueText;
        case TextRule::percent:
            return mixValueText; // a travel of 0..1, so the value is the proportion
        case TextRule::outputHpf:
            return hpfValueText;
        case TextRule::outputLpf:
            return lpfValueText;
        case TextRule::switchState: // shown by a button
        case TextRule::detailSpan:  // by the slider's travel, which the editor formats
        case TextRule::scHpfSteps:  // by the side-chain control itself
        case TextRule::twoDecimals: // by the slider's own text
            break;
    }
    return nullptr;
}

std::optional<double> detailProportionFromText (const juce::String& typed)
{
    if (typed.isEmpty())
        return std::nullopt;

    auto text = typed;
    const auto hadPercent = text.containsChar ('%');

    if (hadPercent)
        text = text.removeCharacters ("%").trim();

    text = text.removeCharacters ("dDbB").trim(); // "3 dB" and "3db" read as 3

    const auto number = parseNumericText (text);

    if (! number.has_value())
        return std::nullopt;

    auto v = *number;

    if (hadPercent)
        v = v < 0.0 ? 0.0 : juce::jmin (v, 100.0) / 100.0 * detailSpanDb;

    return juce::jlimit (0.0, 1.0, juce::jlimit (0.0, detailSpanDb, v) / detailSpanDb);
}

std::optional<double> driveProportionFromText (const juce::String& typed)
{
    if (typed.isEmpty())
        return std::nullopt;

    auto text = typed;

    if (text.containsChar ('%'))
        text = text.removeCharacters ("%").trim();

    const auto number = parseNumericText (text);

    if (! number.has_value())
        return std::nullopt;

    return juce::jlimit (0.0, 1.0, juce::jlimit (0.0, 100.0, *number) / 100.0);
}
} // namespace ValueTexts
