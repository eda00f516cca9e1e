#include "tools/lumo-host/NameBytes.h"

#include <algorithm>
#include <string>

namespace lumo::host
{
namespace
{
bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }

/** The length of the well-formed UTF-8 character that starts bytes, or 0 when none does. */
size_t characterLength (std::string_view bytes) noexcept
{
    const auto at = [&] (size_t i) { return (unsigned char) bytes[i]; };
    const auto lead = at (0);

    if (lead < 0x80)
        return 1;

    // The second byte's range rules out overlong forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
    size_t length = 0;
    unsigned char secondMin = 0x80, secondMax = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;
    else
        return 0;

    if (lead == 0xe0)
        secondMin = 0xa0;
    else if (lead == 0xed)
        secondMax = 0x9f;
    else if (lead == 0xf0)
        secondMin = 0x90;
    else if (lead == 0xf4)
        secondMax = 0x8f;

    if (bytes.size() < length || at (1) < secondMin || at (1) > secondMax)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if (! isContinuation (at (i)))
            return 0;

    return length;
}
} // namespace

bool isUtf8 (std::string_view bytes) noexcept
{
    while (! bytes.empty())
    {
        const auto length = characterLength (bytes);

        if (length == 0)
            return false;

        bytes.remove_prefix (length);
    }

    return true;
}

juce::String readableText (std::string_view bytes)
{
    std::string text;
    text.reserve (bytes.size());

    while (! bytes.empty())
    {
        const auto length = characterLength (bytes);

        if (length == 0)
        {
            static constexpr char hexDigits[] = "0123456789abcdef";
            const auto byte = (unsigned char) bytes.front();
            text += "\\x";
            text += hexDigits[byte >> 4];
            text += hexDigits[byte & 0xf];
            bytes.remove_prefix (1);
        }
        else
        {
            text.append (bytes.substr (0, length));
            bytes.remove_prefix (length);
        }
    }

    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::string_view leadingCharacters (std::string_view bytes, size_t maxBytes) noexcept
{
    size_t end = 0;

    while (end < bytes.size())
    {
        const auto length = std::max<size_t> (1, characterLength (bytes.substr (end)));

        if (end + length > maxBytes)
            break;

        end += length;
    }

    return bytes.substr (0, end);
}

} // namespace lumo::host
