/*
 * Decides whether XML text from outside may reach JUCE's parser. It first checks the bytes as
 * strict UTF-8, then walks them with a small parser that accepts only the plain XML this program
 * writes. isReadable cuts the bytes at the first zero, as a juce::String would, then applies the
 * size limit, the UTF-8 check and the Walker in that order, stopping at the first refusal. The
 * Walker keeps one cursor and running counts of depth, elements, attributes and reference work,
 * each checked against the header's limits as it grows.
 */
#include "state/XmlTextCheck.h"

#include "state/Utf8Bytes.h"

#include <algorithm>
#include <cstring>

namespace XmlTextCheck
{
namespace
{
constexpr std::uint32_t lastCodePoint = 0x10ffff;

// JUCE's parser takes these as white space, and these as the characters of tag and attribute names
bool isSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

// The bytes a code point takes in UTF-8, so a numeric reference counts as what it decodes to:
// U+00E9 takes 2, U+20AC takes 3 and U+1F600 takes 4.
size_t utf8Length (std::uint32_t codePoint) noexcept
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

/** Walks the text once the way JUCE's parser would, for the XML we write: one root element, elements with quoted
    attributes, text, the five named character references and numeric ones, processing instructions outside the
    root. Anything else (comments, CDATA, a document type, an unquoted value, a raw '<' in a value, an unknown or
    unterminated reference) is refused, so on every text accepted here JUCE's parser takes the same steps. */
class Walker
{
public:
    Walker (const char* text, size_t numBytes) noexcept : p (text), end (text + numBytes) {}

    // A root that closes itself, as in "<a/>", brings depth back to 0 inside startTag, so the loop
    // never runs and only trailing space and instructions are left to read.
    bool walk() noexcept
    {
        if (! skipSpaceAndInstructions() || peek (0) != '<' || ! startTag())
            return false;

        while (depth > 0)
        {
            if (p == end)
                return false;

            if (*p == '&')
            {
                size_t decodedBytes = 0;
                if (! reference (decodedBytes))
                    return false;
            }
            else if (*p != '<')
            {
                // Any other byte is text, and its UTF-8 was already checked before the walk began.
                ++p;
            }
            else if (! (peek (1) == '/' ? endTag() : startTag()))
            {
                return false;
            }
        }

        return skipSpaceAndInstructions() && p == end;
    }

private:
    // Returning 0 past the end lets each lookahead skip its own bounds check. The text holds no
    // zero byte, since isReadable cut it at the first one.
    char peek (size_t offset) const noexcept { return (size_t) (end - p) > offset ? p[offset] : 0; }

    bool skipSpaceAndInstructions() noexcept
    {
        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;
            if (peek (0) != '<' || peek (1) != '?')
                return true;

            // The search starts after "<?", so "<?>" on its own does not count as closed.
            const auto* close = findText (p + 2, "?>");
            if (close == nullptr)
                return false;
            p = close + 2;
        }
    }

    const char* findText (const char* from, const char* text) const noexcept
    {
        const auto length = std::strlen (text);
        for (auto* q = from; (size_t) (end - q) >= length; ++q)
            if (std::memcmp (q, text, length) == 0)
                return q;
        return nullptr;
    }

    bool name() noexcept
    {
        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        return p != start;
    }

    bool startTag() noexcept
    {
        ++p; // '<'
        // Every start tag counts toward maxElements even after it has closed, while depth counts
        // only the elements still open.
        if (! name() || ++elements > maxElements || ++depth > maxDepth)
            return false;

        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;
            if (p == end)
                return false;

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (*p == '/')
            {
                if (peek (1) != '>')
                    return false;
                p += 2;
                --depth;
                return true;
            }

            if (! attribute())
                return false;
        }
    }

    bool attribute() noexcept
    {
        if (! name() || ++attributes > maxAttributes)
            return false;
        while (p < end && isSpace (*p))
            ++p;
        if (peek (0) != '=')
            return false;
        ++p;
        while (p < end && isSpace (*p))
            ++p;

        const auto quote = peek (0);
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        // For example, the value "a&amp;b" gives one reference and three decoded bytes, so it adds
        // (2 x 1 + 1) x 3 = 9 to referenceWork.
        std::uint64_t references = 0, decodedBytes = 0;
        for (;;)
        {
            // A value must close with the quote that opened it; reaching the end or a raw '<'
            // first refuses the whole text.
            if (p == end || *p == '<')
                return false;
            if (*p == quote)
                break;

            if (*p == '&')
            {
                size_t bytes = 0;
                if (! reference (bytes))
                    return false;
                ++references;
                decodedBytes += bytes;
            }
            else
            {
                ++p;
                ++decodedBytes;
            }
        }
        ++p;
        if (decodedBytes > maxValueBytes)
            return false;

        // JUCE appends each reference and each run between them to the value, finding its end every time
        referenceWork += (2 * references + 1) * decodedBytes;
        return referenceWork <= maxReferenceWork;
    }

    bool endTag() noexcept
    {
        p += 2; // "</"
        if (! name())
            return false;
        while (p < end && isSpace (*p))
            ++p;
        if (peek (0) != '>')
            return false;
        ++p;
        --depth;
        return true;
    }

    /** At '&': one well-formed reference, and the bytes it stands for. */
    bool reference (size_t& decodedBytes) noexcept
    {
        // Named references are tried first; anything else must be a numeric reference starting
        // with "&#".
        for (const auto* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            const auto length = std::strlen (named);
            if ((size_t) (end - p) >= length && std::memcmp (p, named, length) == 0)
            {
                p += length;
                decodedBytes = 1;
                return true;
            }
        }

        if (peek (1) != '#')
            return false;
        p += 2;

        const auto isHex = peek (0) == 'x' || peek (0) == 'X';
        if (isHex)
            ++p;

        std::uint32_t codePoint = 0;
        int digits = 0;
        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const auto c = *p;
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (isHex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (isHex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;

            // At most eight digits keeps codePoint within 32 bits: eight hex digits reach at most
            // 0xFFFFFFFF, and eight decimal digits at most 99999999.
            if (digit < 0 || digits >= 8)
                return false;
            codePoint = codePoint * (isHex ? 16u : 10u) + (std::uint32_t) digit;
        }

        // A reference is refused with no closing ';', no digits, a value of zero, a value above
        // U+10FFFF or a surrogate; "&#x1F600;" passes with codePoint 0x1F600.
        if (p == end || digits == 0 || codePoint == 0 || codePoint > lastCodePoint
            || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        ++p; // ';'
        decodedBytes = utf8Length (codePoint);
        return true;
    }

    const char* p;
    const char* const end;
    // These counts cover the whole text, so each text needs a fresh Walker.
    int depth = 0, elements = 0, attributes = 0;
    std::uint64_t referenceWork = 0;
};
} // namespace

bool isValidUtf8 (const char* text, size_t numBytes) noexcept
{
    return Utf8Bytes::isWellFormed (std::string_view (text, numBytes));
}

bool isReadable (const char* text, size_t numBytes) noexcept
{
    if (text == nullptr)
        return false;

    // a juce::String made of these bytes ends at the first zero byte
    const auto length = (size_t) (std::find (text, text + numBytes, '\0') - text);
    // The size bound runs first, so neither the UTF-8 scan nor the walk ever sees more than
    // maxTextBytes.
    return length <= maxTextBytes && isValidUtf8 (text, length) && Walker (text, length).walk();
}
} // namespace XmlTextCheck
