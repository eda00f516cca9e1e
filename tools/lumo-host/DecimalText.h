#pragma once

#include "engine/DecimalNumber.h"

#include <juce_core/juce_core.h>

namespace lumo::host
{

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
