#include "tools/lumo-host/NameBytes.h"

#include "state/Utf8Bytes.h"

#include <string>

namespace lumo::host
{
juce::String readableText (std::string_view bytes)
{
    std::string text;
    text.reserve (bytes.size());

    while (! bytes.empty())
    {
        const auto length = Utf8Bytes::characterLength (bytes);
        const auto isControl = length == 1 && ((unsigned char) bytes.front() < 0x20 || bytes.front() == 0x7f);

        // a control byte would act on the terminal (a newline splits a line, ESC starts a command), so it is shown
        if (length == 0 || isControl)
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

} // namespace lumo::host
