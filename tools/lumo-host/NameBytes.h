#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace lumo::host
{

// A Linux file name is bytes, any but '/' and NUL. Most are UTF-8, but one copied from an older system may be
// Latin-1 ("caf\xe9.wav"). JUCE's String decodes its text as UTF-8 without checking it, so such bytes must not
// reach it: they are read and cut as bytes with the plug-in's own strict reader (state/Utf8Bytes.h), and turned into
// text only through readableText().

/** bytes as text for a message: UTF-8 as it is, each byte that is not part of a well-formed character, and each
    control byte (below 0x20, and 0x7f), as "\xNN". */
juce::String readableText (std::string_view bytes);

} // namespace lumo::host
