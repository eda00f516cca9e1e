#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** A plain decimal number as a person types it: an optional sign, digits and at most one point, nothing else (no
    exponent, no spaces inside, no trailing text). False, leaving the value alone, for anything else. The plug-in
    reads typed values with it, and lumo-host reads the values it is given the same way. */
[[nodiscard]] inline bool parseDecimalNumber (const juce::String& text, double& value)
{
    if (text.isEmpty())
        return false;

    auto hasDigit = false;
    auto hasPoint = false;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (c >= '0' && c <= '9')
            hasDigit = true;
        else if ((c == '+' || c == '-') && i == 0)
            continue;
        else if (c == '.' && ! hasPoint)
            hasPoint = true;
        else
            return false;
    }

    if (! hasDigit)
        return false;

    // JUCE reads the digits itself, with a point whatever the locale says
    const auto parsed = text.getDoubleValue();
    if (! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}
