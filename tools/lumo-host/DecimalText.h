#pragma once

#include <juce_core/juce_core.h>

namespace lumo::host
{

/** A plain decimal number as a person types it: an optional sign, digits and at most one point, nothing else
    (no exponent, no spaces inside, no trailing text). False for anything else. */
[[nodiscard]] bool parseDecimal (const juce::String& text, double& value);

/** A number followed by an optional unit, "-24 dB" or "250ms": the leading run of sign, digit and point
    characters, and the rest trimmed. */
struct NumberAndUnit
{
    juce::String number, unit;
};

NumberAndUnit splitNumberAndUnit (const juce::String& text);

/** Digits after the point in a number's text: 2 for "-18.00", 0 for "120". */
int decimalPlacesOf (const juce::String& number);

} // namespace lumo::host
