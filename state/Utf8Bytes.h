#pragma once

#include <cstddef>
#include <string_view>

/** Strict UTF-8, read as bytes before juce::String sees them: JUCE decodes its text as UTF-8 without checking it and
    steps over the end of a malformed sequence. Strict means no overlong forms, no surrogates, nothing above U+10FFFF
    and no sequence cut short. Pure functions, any thread, no allocation. */
namespace Utf8Bytes
{
/** The length in bytes (1 to 4) of the well-formed character that starts bytes; 0 when none does, or bytes is
    empty. */
[[nodiscard]] size_t characterLength (std::string_view bytes) noexcept;

/** True when every byte belongs to a well-formed character (a zero byte is one). */
[[nodiscard]] bool isWellFormed (std::string_view bytes) noexcept;

/** The longest start of bytes of at most maxBytes that does not end inside a UTF-8 character (a stray byte counts as
    a character of its own): a name cut to what the file system takes. */
[[nodiscard]] std::string_view leadingCharacters (std::string_view bytes, size_t maxBytes) noexcept;
} // namespace Utf8Bytes
