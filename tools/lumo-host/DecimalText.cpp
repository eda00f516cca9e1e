#include "tools/lumo-host/DecimalText.h"

#include <cmath>

namespace lumo::host
{

bool parseDecimal (const juce::String& text, double& value)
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

    value = text.getDoubleValue();
    return std::isfinite (value);
}

NumberAndUnit splitNumberAndUnit (const juce::String& text)
{
    const auto trimmed = text.trim();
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
