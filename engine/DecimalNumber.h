#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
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

/** A number as our own files store it, read whole and whatever the locale: an optional sign, digits with at most
    one point, and an optional exponent ("-18.0", "20001.0", "1.0e-06"). False, leaving the value alone, for
    anything else: text around it, "nan" or "inf", or a number beyond what a double holds, however long its
    exponent. Saved states and preset files are read with it, never with JUCE's reader, whose exponent overflows. */
[[nodiscard]] inline bool parseStoredNumber (const juce::String& text, double& value)
{
    const auto utf8 = text.toRawUTF8();
    const auto* const end = utf8 + text.getNumBytesAsUTF8();
    const auto* p = utf8;

    const auto isDigit = [&p, end] { return p < end && *p >= '0' && *p <= '9'; };
    const auto skipDigits = [&p, &isDigit] {
        const auto* const start = p;
        while (isDigit())
            ++p;
        return p != start;
    };

    const auto* number = p;
    if (p < end && (*p == '+' || *p == '-'))
    {
        if (*p == '+')
            number = p + 1; // from_chars takes a minus sign but no plus sign
        ++p;
    }

    auto hasDigit = skipDigits();
    if (p < end && *p == '.')
    {
        ++p;
        hasDigit = skipDigits() || hasDigit;
    }
    if (! hasDigit)
        return false;

    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (! skipDigits())
            return false;
    }
    if (p != end)
        return false;

    auto parsed = 0.0;
    const auto result = std::from_chars (number, end, parsed); // out of range however long the exponent
    if (result.ec != std::errc() || result.ptr != end || ! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}
