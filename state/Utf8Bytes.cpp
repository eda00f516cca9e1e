#include "state/Utf8Bytes.h"

#include <algorithm>

namespace Utf8Bytes
{
namespace
{
bool isContinuation (unsigned char byte) noexcept { return (byte & 0xc0) == 0x80; }
} // namespace

size_t characterLength (std::string_view bytes) noexcept
{
    if (bytes.empty())
        return 0;

    const auto at = [&] (size_t i) { return (unsigned char) bytes[i]; };
    const auto lead = at (0);

    if (lead < 0x80)
        return 1;

    // The lead byte fixes the length and the range of the second byte, whose range rules out the overlong forms (E0,
    // F0), the surrogates (ED) and the code points past U+10FFFF (F4).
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

bool isWellFormed (std::string_view bytes) noexcept
{
    while (! bytes.empty())
    {
        // most text is ASCII: a state runs to a megabyte, checked before every restore
        const auto length = (unsigned char) bytes.front() < 0x80 ? 1 : characterLength (bytes);

        if (length == 0)
            return false;

        bytes.remove_prefix (length);
    }

    return true;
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
} // namespace Utf8Bytes
