/*
 * Tests XmlTextCheck. isValidUtf8 checks UTF-8 strictly. isReadable accepts only a narrow subset
 * of plain XML, within bounds on depth, element count, attribute count, text bytes, value bytes
 * and reference work. The tests check that it takes everything the processor writes, including
 * long non-ASCII preset references, and refuses comments, CDATA, document types, instructions, bad
 * references and malformed structure. Each bound is tested at its edge and one step past it.
 */
#include "state/XmlTextCheck.h"

#include "plugin/LUMOAudioProcessor.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool isReadable (const std::string& text) { return XmlTextCheck::isReadable (text.data(), text.size()); }

std::string repeated (const std::string& text, size_t times)
{
    std::string result;
    result.reserve (text.size() * times);
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Returns the text copyXmlToBinary frames: it skips the 8-byte header and drops the trailing zero,
// the same layout as a slot blob.
std::string textOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

struct Utf8Case
{
    const char* name;
    std::string bytes;
    bool isValid;
};

TEST (XmlTextCheck, Utf8IsCheckedStrictly)
{
    // Valid cases sit on each boundary of the encoding ranges, and each invalid case breaks one
    // rule.
    const Utf8Case cases[] = {
        { "empty", "", true },
        { "ASCII", "plain text", true },
        { "a zero byte is a character", std::string ("a\0b", 3), true },
        { "U+0080", "\xc2\x80", true },
        { "U+07FF", "\xdf\xbf", true },
        { "U+0800", "\xe0\xa0\x80", true },
        { "U+D7FF, below the surrogates", "\xed\x9f\xbf", true },
        { "U+E000, above them", "\xee\x80\x80", true },
        { "U+FFFF", "\xef\xbf\xbf", true },
        { "U+10000", "\xf0\x90\x80\x80", true },
        { "U+10FFFF", "\xf4\x8f\xbf\xbf", true },
        { "a continuation byte where a character starts", "a;\xbb", false },
        { "0xf9, which no sequence starts with", "\xf9\x80\x80\x80\x80", false },
        { "0xf9 as the last byte", "ab\xf9", false },
        { "0xff", "\xff", false },
        { "0xf5, beyond U+10FFFF", "\xf5\x80\x80\x80", false },
        { "overlong zero", "\xc0\x80", false },
        { "overlong two bytes", "\xc1\xbf", false },
        { "overlong three bytes", "\xe0\x9f\xbf", false },
        { "overlong four bytes", "\xf0\x8f\xbf\xbf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "cut after the lead byte", "a\xc2", false },
        { "cut inside a three-byte sequence", "\xe2\x82", false },
        { "a lead byte without its continuation",
          "\xc2"
          "A",
          false },
        { "a broken third byte", "\xe2\x82\x28", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (XmlTextCheck::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.isValid) << c.name;
}

TEST (XmlTextCheck, TakesEveryStateWeWriteEvenWithLongNonAsciiPresetReferences)
{
    const juce::ScopedJuceInitialiser_GUI juce; // the tree starts a timer
    LUMOAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (saved, nullptr);
    // The full saved state, as copyXmlToBinary frames it, must pass the check.
    EXPECT_TRUE (isReadable (textOf (*saved)));

    juce::MemoryBlock slot;
    ASSERT_TRUE (slot.fromBase64Encoding (saved->getChildByName ("STATE_A")->getAllSubText()));
    // The slot A blob inside that state must also pass on its own, checked within its own frame.
    EXPECT_TRUE (XmlTextCheck::isReadable (static_cast<const char*> (slot.getData()) + 8, slot.getSize() - 9));

    // four references of 1200 characters, each written as a character reference, with quotes and markup too
    const auto reference = "User/" + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\x9c\xe2\x82\xac"), 400)
                           + " & \"Co\" <1>'s"
                           + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"), 400);
    // All four preset attributes get the long reference at once, so one save carries the largest
    // values together.
    for (const auto* name : { "presetAPath", "presetBPath", "presetA", "presetB" })
        saved->setAttribute (name, reference);
    EXPECT_TRUE (isReadable (textOf (*saved)));
}

struct TextCase
{
    const char* name;
    std::string text;
    bool isReadable;
};

TEST (XmlTextCheck, TakesOnlyThePlainXmlWeWrite)
{
    // The accepted cases show the subset that is allowed; each refused case adds one construct
    // outside it.
    const TextCase cases[] = {
        { "declaration, quotes of both kinds, references",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <a b='x' c = \"y&quot;&#233;\">t&amp;&lt;&#x1F600;<d/></a >",
          true },
        { "an empty root", "<a/>", true },
        { "white space around everything", " \r\n<a\tb=\"1\" />\n", true },
        { "empty", "", false },
        { "only white space", "  \n", false },
        { "text before the root", "xa/>", false },
        { "a comment", "<!-- c --><a/>", false },
        { "CDATA", "<a><![CDATA[x]]></a>", false },
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a b=\"&e;\"/>", false },
        { "an instruction inside the root", "<a><?p x?></a>", false },
        { "an unquoted value", "<a b=c/>", false },
        { "an attribute without a value", "<a b/>", false },
        { "a '<' inside a value", "<a b=\"<\"/>", false },
        { "a space before the tag name", "< a/>", false },
        { "an unknown reference in a value", "<a b=\"&e;\"/>", false },
        { "an unknown reference in text, which would become elements", "<a>&<b><b>;</a>", false },
        { "an unterminated reference", "<a b=\"&amp\"/>", false },
        { "a reference to U+0000", "<a b=\"&#0;\"/>", false },
        { "a reference to a surrogate", "<a b=\"&#xD800;\"/>", false },
        { "a reference beyond U+10FFFF", "<a b=\"&#x110000;\"/>", false },
        { "a reference far beyond", "<a b=\"a;&#xFFFFFFF;\"/>", false },
        { "a reference without digits", "<a b=\"&#x;\"/>", false },
        { "hex digits in a decimal reference", "<a b=\"&#1F;\"/>", false },
        { "an unclosed root", "<a><b/>", false },
        { "a second root", "<a/><b/>", false },
        { "text after the root", "<a/>junk", false },
        { "a closing tag too many", "<a></a></a>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isReadable (c.text), c.isReadable) << c.name;
}

TEST (XmlTextCheck, ReadsOnlyUpToTheFirstZeroByteAsJuceDoes)
{
    // Parsing stops at the zero, so the invalid bytes after "<a/>" are never looked at.
    EXPECT_TRUE (isReadable (std::string ("<a/>\0<<<\xff", 9)));
    // The zero cuts the text after "<a>", which leaves the root unclosed.
    EXPECT_FALSE (isReadable (std::string ("<a>\0</a>", 8)));
    // A null pointer is refused whatever size comes with it.
    EXPECT_FALSE (XmlTextCheck::isReadable (nullptr, 10));
}

TEST (XmlTextCheck, BoundsHoldAtTheirEdges)
{
    using namespace XmlTextCheck;
    // nested(d) nests d elements. children(n) makes one root plus n - 1 children, n elements in
    // all.
    const auto nested = [] (int depth) { return repeated ("<a>", (size_t) depth) + repeated ("</a>", (size_t) depth); };
    const auto children = [] (int count) { return "<a>" + repeated ("<b/>", (size_t) count - 1) + "</a>"; };
    const auto attributes = [] (int count) {
        std::string text = "<a";
        for (int i = 0; i < count; ++i)
            text += " n" + std::to_string (i) + "=\"\"";
        return text + "/>";
    };
    // "<a>" and "</a>" take 7 bytes, so size is the whole text length: size 10 gives three x's.
    const auto textOfSize = [] (size_t size) { return "<a>" + std::string (size - 7, 'x') + "</a>"; };
    const auto valueOf = [] (const std::string& value) { return "<a b=\"" + value + "\"/>"; };

    // a value of n references costs (2n + 1) n: seven of the longest fit the budget, eight do not
    constexpr auto longestWork = (2 * maxValueBytes + 1) * maxValueBytes;
    static_assert (7 * longestWork <= maxReferenceWork && 8 * longestWork > maxReferenceWork);
    // Each value is maxValueBytes "&amp;" references, which decode to maxValueBytes bytes, the
    // longest value allowed.
    const auto valuesOfReferences = [] (int count) {
        std::string text = "<a";
        for (int i = 0; i < count; ++i)
            text += " n" + std::to_string (i) + "=\"" + repeated ("&amp;", maxValueBytes) + "\"";
        return text + "/>";
    };

    // In the reference cases, length is measured on the decoded bytes. Each "&#233;" counts as two
    // UTF-8 bytes, and "&lt;" adds one more.
    const TextCase cases[] = {
        { "deepest", nested (maxDepth), true },
        { "one level deeper", nested (maxDepth + 1), false },
        { "most elements", children (maxElements), true },
        { "one element more", children (maxElements + 1), false },
        { "most attributes", attributes (maxAttributes), true },
        { "one attribute more", attributes (maxAttributes + 1), false },
        { "largest text", textOfSize (maxTextBytes), true },
        { "one byte more", textOfSize (maxTextBytes + 1), false },
        { "longest value", valueOf (std::string (maxValueBytes, 'x')), true },
        { "one byte longer", valueOf (std::string (maxValueBytes + 1, 'x')), false },
        { "longest value, counted after its references", valueOf (repeated ("&#233;", maxValueBytes / 2)), true },
        { "one byte longer, counted after its references",
          valueOf (repeated ("&#233;", maxValueBytes / 2) + "&lt;"),
          false },
        { "as much reference work as fits", valuesOfReferences (7), true },
        { "one value of it more", valuesOfReferences (8), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isReadable (c.text), c.isReadable) << c.name;
}
} // namespace
