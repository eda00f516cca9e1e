/*
 * Produces reproducible damage for stored texts. damageBytes makes one to four raw edits to a byte
 * string, and damageTree makes one edit to a parameter ValueTree. someText, someValue,
 * someBaseText and someBase64Text build the texts and values those edits put in. Every choice
 * draws on the one juce::Random member, through below, oneOf or the member directly, so a given
 * seed and the same sequence of calls give the same damage each time. The tables in the anonymous
 * namespace hold the bytes, tokens, tree types and texts that these picks choose among.
 */
#include "tests/support/Damage.h"

#include "engine/ParameterTable.h"

#include <cmath>
#include <limits>

namespace lumo::test
{
namespace
{
// bytes that mean something to UTF-8 or to XML
constexpr unsigned char interestingBytes[] = { 0x00, 0x01, 0x09, 0x0a, 0x7f, 0x80, 0xbb, 0xbf, 0xc0, 0xc2,
                                               0xe0, 0xed, 0xf0, 0xf4, 0xf9, 0xfe, 0xff, '<',  '>',  '&',
                                               '"',  '\'', '/',  '=',  ';',  '.',  '#',  '?',  '!',  ' ' };

// pieces of XML, of references and of UTF-8, well and badly formed
const char* const tokens[] = { "&amp;",
                               "&#233;",
                               "&#x1F3B8;",
                               "&#x110000;",
                               "&#0;",
                               "&#xD800;",
                               "&#99999999999;",
                               "&unknown;",
                               "&",
                               "&#",
                               "<a>",
                               "</a>",
                               "<a/>",
                               "</",
                               "<!--",
                               "-->",
                               "<!DOCTYPE a>",
                               "<![CDATA[",
                               "]]>",
                               "<?",
                               "?>",
                               "\xf9",
                               "\xbb",
                               "\xed\xa0\x80",
                               "\xc0\x80",
                               "\xf4\x90\x80\x80",
                               "\xe2\x82",
                               " x=\"1\"",
                               "\"",
                               "'",
                               "=",
                               "<",
                               ">",
                               "0.",
                               "4294967295.",
                               "99999999999999999999.",
                               "-1.",
                               "VC2!",
                               "JUCEPrivateData" };

const char* const otherTreeTypes[] = { "PARAMETERS_LUMO2", "parameters_lumo", "LumoState", "PARAM" };
const char* const repeatedTexts[] = { "x", "&", "\"", "<", ";", "=" };

const char* const texts[] = { "",
                              "Factory/Default",
                              "User/Drums/Kick",
                              "User/../../../etc/passwd",
                              "~/x",
                              "/absolute",
                              "Factory/",
                              "User/",
                              "nan",
                              "inf",
                              "-inf",
                              "1e999",
                              "-1e999",
                              "1",
                              "0",
                              "-1",
                              "yes",
                              "t",
                              " 1",
                              "2147483648",
                              "-2147483649",
                              "0x7fffffff",
                              "<>&\"'",
                              "a;b=c;=;;",
                              "PARAMETERS_LUMO" };
} // namespace

void Damage::damageBytes (std::string& bytes)
{
    // below(4) gives 0 to 3, so each call makes one to four edits, each applied to what the edit
    // before it left.
    for (int edit = 0, edits = 1 + below (4); edit < edits; ++edit)
    {
        // The size is read again for every edit because the edits before it may have grown or
        // shrunk the string.
        const auto size = (int) bytes.size();
        // at runs from 0 to size inclusive, so it may be the end: an insert there appends, resize
        // keeps everything, erase removes nothing and the overwrite loop in the default case runs
        // zero times.
        const auto at = (size_t) below (size + 1);
        // below(9) gives 0 to 8, so the default case takes only 8 and each of the nine edits is
        // equally likely.
        switch (below (9))
        {
            case 0:
                // The size check skips empty input, where there is no byte to flip or replace; the
                // same holds for the next two cases.
                if (size > 0)
                    bytes[(size_t) below (size)] ^= (char) (1 << below (8));
                break;
            case 1:
                if (size > 0)
                    bytes[(size_t) below (size)] = (char) below (256);
                break;
            case 2:
                if (size > 0)
                    bytes[(size_t) below (size)] = (char) oneOf (interestingBytes);
                break;
            case 3:
                bytes.insert (at, oneOf (tokens));
                break;
            case 4:
                // erase clamps the count to what follows at: with size 10 and at 8, a count of 40
                // removes only 2 bytes.
                bytes.erase (at, (size_t) (1 + below (64)));
                break;
            case 5: // a range repeated elsewhere
            {
                // from may equal size, and then the piece is empty and the insert adds nothing;
                // substr also clamps the length to the bytes that remain.
                const auto from = (size_t) below (size + 1);
                const auto piece = bytes.substr (from, (size_t) (1 + below (256)));
                // The insert position is drawn separately from the piece's source, so the copy may
                // land before, inside or after it.
                bytes.insert ((size_t) below (size + 1), piece);
                break;
            }
            case 6:
                // Cuts everything from at onward; with at equal to size nothing changes.
                bytes.resize (at);
                break;
            case 7:
                for (int i = 0, n = 1 + below (64); i < n; ++i)
                    bytes.push_back ((char) below (256));
                break;
            default:
                // Overwrites a run of 1 to 32 bytes starting at at; min stops the run at the
                // string's end.
                for (auto i = at, end = std::min (bytes.size(), at + (size_t) (1 + below (32))); i < end; ++i)
                    bytes[i] = (char) below (256);
                break;
        }
    }
}

void Damage::damageTree (juce::ValueTree& tree)
{
    const auto numChildren = tree.getNumChildren();
    // Cases that use child first check isValid, so on a tree without children those cases change
    // nothing.
    auto child = numChildren > 0 ? tree.getChild (below (numChildren)) : juce::ValueTree();
    const juce::Identifier id ("id"), value ("value");

    // below(10) gives 0 to 9, so the default case takes only 9.
    switch (below (10))
    {
        case 0:
            if (child.isValid())
                child.setProperty (value, someValue(), nullptr);
            break;
        case 1:
            // Each choice has a chance of one in three: bypassOn (below(3) is 0), a random id from
            // ParamIds::all, or someText.
            if (child.isValid())
                child.setProperty (id,
                                   below (3) == 0 ? juce::String (ParamIds::bypassOn)
                                   : below (2) == 0
                                       ? juce::String (ParamIds::all[(size_t) below ((int) ParamIds::all.size())])
                                       : someText(),
                                   nullptr);
            break;
        case 2:
            if (child.isValid())
                tree.removeChild (child, nullptr);
            break;
        case 3:
            if (child.isValid())
                for (int i = 0, n = 1 + below (50); i < n; ++i)
                    tree.appendChild (child.createCopy(), nullptr);
            break;
        case 4: // nested elements of other types
        {
            juce::ValueTree outer ("NESTED");
            // ValueTree copies refer to the same node, so appending under inner builds a chain
            // inside outer; zero levels appends a bare NESTED node.
            auto inner = outer;
            for (int level = 0, levels = below (20); level < levels; ++level)
            {
                juce::ValueTree deeper (below (2) == 0 ? "PARAM" : "X");
                deeper.setProperty (id, ParamIds::all[(size_t) below ((int) ParamIds::all.size())], nullptr);
                deeper.setProperty (value, someValue(), nullptr);
                inner.appendChild (deeper, nullptr);
                // inner moves down to the node just added, so each new node goes one level deeper
                // rather than beside the last.
                inner = deeper;
            }
            tree.appendChild (outer, nullptr);
            break;
        }
        case 5:
        {
            juce::ValueTree retyped (oneOf (otherTreeTypes));
            // The new tree takes the old one's properties and children under a type from
            // otherTreeTypes.
            retyped.copyPropertiesAndChildrenFrom (tree, nullptr);
            // Assigning to the reference hands the caller the retyped tree in place of the one
            // passed in.
            tree = retyped;
            break;
        }
        case 6:
        {
            const juce::Identifier names[] = { "filterOffSentinelsVersion", "isStateA", "uiInfoPanelVisible", "x" };
            // Removes a property one time in three, and otherwise sets it to someValue.
            if (below (3) == 0)
                tree.removeProperty (oneOf (names), nullptr);
            else
                tree.setProperty (oneOf (names), someValue(), nullptr);
            break;
        }
        case 7:
            if (child.isValid())
                child.removeProperty (below (2) == 0 ? id : value, nullptr);
            break;
        case 8:
            // Appends one more PARAM with the bypass id, which may already be present in the tree.
            tree.appendChild (juce::ValueTree ("PARAM", { { id, ParamIds::bypassOn }, { value, someValue() } }),
                              nullptr);
            break;
        default:
            if (child.isValid())
                child.setProperty (value, juce::String::repeatedString ("&", 1 + below (5000)), nullptr);
            break;
    }
}

juce::String Damage::someText (bool mayBeLong)
{
    // Without mayBeLong, below(4) leaves out the default case, so none of the 3000-to-4999-piece
    // texts are made.
    switch (below (mayBeLong ? 5 : 4))
    {
        case 0:
            return oneOf (texts);
        case 1:
        {
            juce::String text;
            for (int i = 0, n = below (64); i < n; ++i)
                text << juce::String::charToString ((juce::juce_wchar) (32 + below (95)));
            return text;
        }
        case 2: // any characters, as code points
        {
            juce::String text;
            for (int i = 0, n = below (64); i < n; ++i)
            {
                // 1 + below(0x10ffff) gives 1 to 0x10ffff, so a zero character never appears.
                auto c = (juce::juce_wchar) (1 + below (0x10ffff));
                // Surrogate code points are no characters on their own, so they become U+FFFD.
                if (c >= 0xd800 && c <= 0xdfff)
                    c = 0xfffd;
                text << juce::String::charToString (c);
            }
            return text;
        }
        case 3:
            // The exponent below(40) - 20 runs from -20 to 19: for example, 0.5 with a draw of 23
            // gives 0.5 × 10^3 = 500, and the sign is then chosen at random.
            return juce::String (random.nextDouble() * std::pow (10.0, below (40) - 20) * (below (2) == 0 ? 1 : -1));
        default: // around the longest value a state may hold
            return juce::String::repeatedString (oneOf (repeatedTexts), 3000 + below (2000));
    }
}

juce::var Damage::someValue()
{
    switch (below (4))
    {
        case 0:
        {
            const double extremes[] = { std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        1.0e38,
                                        -1.0e38,
                                        0.0,
                                        -0.0,
                                        1.0e-320 };
            const auto value = oneOf (extremes);
            // JUCE's writer casts a NaN to int on its way to text (undefined behaviour, which the sanitized build
            // stops at), then writes "nan": the damage gives that text directly.
            return std::isnan (value) ? juce::var ("nan") : juce::var (value);
        }
        case 1:
            // Gives a value in [-1e6, 1e6).
            return (random.nextDouble() - 0.5) * 2.0e6;
        case 2:
            return random.nextInt();
        default:
            return someText();
    }
}

juce::String Damage::someBaseText()
{
    juce::String text;
    const char* const values[] = { "nan", "inf", "-1e999", "2", "-1", "0.5", "abc", "", "0.250000000", "1e-45" };
    // Half the time there are 0 to 29 pieces and otherwise 0 to 599; zero pieces gives an empty
    // text.
    for (int i = 0, n = below (2) == 0 ? below (30) : below (600); i < n; ++i)
    {
        switch (below (4))
        {
            case 0:
                text << ParamIds::tracked[(size_t) below ((int) ParamIds::tracked.size())] << "=" << oneOf (values);
                break;
            case 1:
                // someText(false) keeps keys away from the texts of several thousand characters.
                text << someText (false) << "=" << oneOf (values);
                break;
            case 2:
                // A piece with an empty key.
                text << "=" << oneOf (values);
                break;
            default:
                text << someText (false);
                break;
        }
        // One piece in eight has no separator, so it runs into the next one.
        text << (below (8) == 0 ? "" : ";");
    }
    return text;
}

std::string Damage::someBase64Text (int maxLength)
{
    // Half the time the text starts with a number below maxLength and a dot: with maxLength 10 and
    // a draw of 7 it starts "7.". When maxLength is 0 or less, below gives 0, so the text is "0."
    // or empty.
    std::string text = below (2) == 0 ? std::to_string (below (maxLength)) + "." : std::string();
    for (int i = 0, n = below (maxLength); i < n; ++i)
        text += base64Alphabet[below (64)];
    return text;
}

} // namespace lumo::test
