/*
 * Splits text such as "-24 dB" into number and unit, and counts digits after a point, working on
 * characters only.
 */
#include "tools/lumo-host/DecimalText.h"

#include <cmath>

namespace lumo::host
{

NumberAndUnit splitNumberAndUnit (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Any leading run of these characters counts: "1-2.3x" gives number "1-2.3" and unit "x".
    const auto numberLength = trimmed.indexOfAnyOf ("+-.0123456789", 0) == 0
                                  ? trimmed.length() - trimmed.trimCharactersAtStart ("+-.0123456789").length()
                                  : 0;
    return { trimmed.substring (0, numberLength), trimmed.substring (numberLength).trim() };
}

int decimalPlacesOf (const juce::String& number)
{
    const auto point = number.indexOfChar ('.');
    return point < 0 ? 0 : number.length() - point - 1;
}

} // namespace lumo::host
