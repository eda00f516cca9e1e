#include "state/Utf8Bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct LengthCase
{
    const char* name;
    std::string bytes;
    size_t length;
};

// The reader behind every check of a name, a reference and a state: one character at a time, whatever follows it.
TEST (Utf8Bytes, ReadsTheOneCharacterAtTheStartWhateverFollows)
{
    const LengthCase cases[] = {
        { "nothing", "", 0 },
        { "ASCII before a stray byte", "a\xff", 1 },
        { "a zero byte", std::string ("\0b", 2), 1 },
        { "two bytes before ASCII", "\xc3\xa9x", 2 },
        { "three bytes before a stray byte", "\xe5\x90\x8d\x80", 3 },
        { "four bytes before more", "\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8", 4 },
        { "a continuation byte",
          "\x80"
          "abc",
          0 },
        { "Latin-1 before ASCII", "\xe9.wav", 0 },
        { "an overlong form", "\xe0\x80\xaf", 0 },
        { "a surrogate", "\xed\xa0\x80", 0 },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", 0 },
        { "cut by the end of the bytes", "\xf0\x9f\x8e", 0 },
        { "a lead byte before ASCII",
          "\xc3"
          "A",
          0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Utf8Bytes::characterLength (c.bytes), c.length) << c.name;
}

// A character cut by the end of the view is cut, even where the bytes beyond it would complete it.
TEST (Utf8Bytes, ReadsOnlyWithinTheBytesGiven)
{
    const std::string text = "caf\xc3\xa9";
    EXPECT_TRUE (Utf8Bytes::isWellFormed (text));
    EXPECT_FALSE (Utf8Bytes::isWellFormed (std::string_view (text).substr (0, 4)));
    EXPECT_EQ (Utf8Bytes::characterLength (std::string_view (text).substr (3, 1)), 0u);
    EXPECT_EQ (Utf8Bytes::characterLength (std::string_view (text).substr (3)), 2u);
}
} // namespace
