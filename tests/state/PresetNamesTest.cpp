#include "state/PresetNames.h"

#include "tests/support/ByteNames.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace lumo::test;

namespace
{
struct NameCase
{
    juce::String typed;
    bool valid;
    juce::String clean;
};
} // namespace

TEST (PresetNames, SanitiserCleansTypedNamesOrRefusesThem)
{
    const auto sixtyThreeA = juce::String::repeatedString ("a", 63);
    const juce::String guitar (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8")),
        euro (juce::CharPointer_UTF8 ("\xe2\x82\xac"));
    const NameCase cases[] = {
        { "  My Preset.ZOL  ", true, "My Preset" },
        { "Drums/Kick:Hard", true, "Drums Kick Hard" },
        { "Two  spaces\tand a tab", true, "Two spaces and a tab" },
        { "a<b>c?d*e\"f|g\\h", true, "a b c d e f g h" },
        { "Trailing dots...", true, "Trailing dots" },
        { "Dots . . .", true, "Dots" },
        { "/Leading slash", true, "Leading slash" }, // trimmed at the start too, as the editor shows it
        { "~Vox", true, "~Vox" },
        { juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe5\x90\x8d\xe5\x89\x8d"),
          true,
          juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe5\x90\x8d\xe5\x89\x8d") },
        { sixtyThreeA + " bbbbbb", true, sixtyThreeA }, // 70 characters: cut to 64, trailing space dropped
        { sixtyThreeA + ".bbbbbb", true, sixtyThreeA }, // cut ends on a dot: dropped as well
        // Within 64 characters but not within a file name's bytes once the temporary's suffix is added: cut between
        // characters until it fits, then trailing spaces and dots dropped as above.
        { juce::String::repeatedString (guitar, 62), true, juce::String::repeatedString (guitar, 58) },
        { juce::String::repeatedString (guitar, 57) + ". " + guitar, true, juce::String::repeatedString (guitar, 57) },
        { juce::String::repeatedString (euro, 64), true, juce::String::repeatedString (euro, 64) }, // 192 bytes fit
        { "COM0", true, "COM0" },
        { "COM10", true, "COM10" },
        { "Console", true, "Console" },
        { "CONNECT.zol", true, "CONNECT" },
        { "", false, "" },
        { "   ", false, "" },
        { ". . .", false, "" },
        { "..", false, "" },
        { "///", false, "" },
        { "a..b", false, "" }, // would read as a parent folder in a path
        { "CON", false, "" },
        { "con", false, "" },
        { "Prn.txt", false, "" },
        { "aux.zol", false, "" },
        { "NUL.something.else", false, "" },
        { "COM1", false, "" },
        { "lpt9", false, "" },
        { "Com5.mine", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toStdString());
        juce::String clean ("stale"), error ("stale");
        EXPECT_EQ (PresetNames::sanitisePresetName (c.typed, clean, error), c.valid);
        EXPECT_EQ (clean, c.clean);
        EXPECT_EQ (error, c.valid ? juce::String() : juce::String (PresetNames::invalidNameText));
    }
}

TEST (PresetNames, ChildFilesStayInTheirFolderWhateverTheNameStartsWith)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lumo-names");
    const char* names[] = { "~Vox.zol", "~/Vox.zol", "/etc/passwd", "Plain.zol", "Sub/Deeper.zol" };
    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto child = PresetNames::childFileWithin (folder, name);
        EXPECT_TRUE (child.isAChildOf (folder));
        EXPECT_TRUE (child.getFullPathName().endsWith (juce::String (name).trimCharactersAtStart ("/")));
    }
    EXPECT_EQ (PresetNames::childFileWithin (juce::File(), "Plain.zol"), juce::File());
}

TEST (PresetNames, ANameIsListedWhenItIsUtf8AndAReferenceReadsItBackAsItself)
{
    const std::pair<std::string, bool> cases[] = {
        { "Lead.zol", true },
        { "Drums", true },
        { "Kick.ZOL", true },     // listed with its own suffix, which finds it
        { "dot..dot.zol", true }, // two dots inside a name are part of it
        { "...x.zol", true },
        { "~Vox.zol", true },
        { "a\tb.zol", true },
        { "Caf\xc3\xa9.zol", true },
        { "Caf\xe9.zol", false }, // Latin-1
        { "M\xfcller", false },
        { "x\xfe.zol", false },
        { "\xa9 2019.zol", false },          // a continuation byte with no lead
        { "\xc0\xaf.zol", false },           // an overlong '/'
        { "\xed\xa0\x80.zol", false },       // a surrogate
        { "\xf4\x90\x80\x80.zol", false },   // beyond U+10FFFF
        { "\xe2\x82.zol", false },           // a sequence cut short
        { std::string (60, '\xfc'), false }, // sixty Latin-1 u-umlauts
        { "trail .zol", false },             // a reference is trimmed
        { " lead.zol", false },
        { "Folder ", false },
        { "back\\slash.zol", false }, // a reference reads it as a folder separator
        { "a:b.zol", false },         // refused in a reference
        { ".zol", false },            // no name at all
        { "...zol", false },          // the name "..", a parent folder
    };
    for (const auto& [name, listable] : cases)
        EXPECT_EQ (PresetNames::isListableName (name.c_str()), listable) << bytenames::escaped (name);
}

TEST (PresetNames, ReferencesAreReadAsPathsBelowTheRootOrRefused)
{
    const juce::juce_wchar surrogate[] = { 'U', 's', 'e', 'r', '/', 0xd800, 0 };
    const juce::juce_wchar beyondUnicode[] = { 'U', 's', 'e', 'r', '/', 0x110000, 0 };
    const std::pair<juce::String, juce::String> cases[] = {
        { "Factory/Default", "Factory/Default" },
        { "  User\\Sub\\Kick.ZOL ", "User/Sub/Kick.ZOL" },
        { "User/dot..dot", "User/dot..dot" },
        { "User/...", "User/..." },
        { "Bare", "Bare" },
        { "", {} },
        { "   ", {} },
        { "../Outside", {} },
        { "User/../Factory/Default", {} },
        { "User/..", {} },
        { "User\\..\\x", {} },
        { "/etc/passwd", {} },
        { "C:/Presets/x", {} },
        { juce::String::repeatedString ("a/", 2100), {} },      // longer than any path
        { juce::CharPointer_UTF8 ("User/M\xfcller/Lead"), {} }, // bytes that are not UTF-8
        { juce::CharPointer_UTF32 (surrogate), {} },
        { juce::CharPointer_UTF32 (beyondUnicode), {} },
    };
    for (const auto& [reference, path] : cases)
        EXPECT_EQ (PresetNames::referencePath (reference), path) << bytenames::escaped (reference.toStdString());
}

// A character is reserved by the code point it is, never by its low byte: every character above U+00FF whose low
// byte is one of the reserved ASCII characters (Cyrillic, Devanagari, CJK, Arabic, hiragana, fullwidth forms among
// them) is kept in a name where it stands.
TEST (PresetNames, CharactersAreReservedByTheirWholeCodePoint)
{
    const juce::String reservedAscii ("\"*/:<>?\\|");
    int kept = 0;

    for (juce::juce_wchar c = 0x100; c <= 0x10ffff; ++c)
    {
        if ((c >= 0xd800 && c <= 0xdfff) || ! reservedAscii.containsChar ((juce::juce_wchar) (c & 0xff))
            || PresetNames::isEndSpace (c))
            continue;

        const auto typed = "a" + juce::String::charToString (c) + "b";
        juce::String clean, error;
        ASSERT_TRUE (PresetNames::sanitisePresetName (typed, clean, error))
            << "U+" << juce::String::toHexString ((int) c);
        ASSERT_EQ (clean, typed) << "U+" << juce::String::toHexString ((int) c);
        ++kept;
    }

    EXPECT_GT (kept, 30000);
}

// White space at the ends of a name or reference is one set of characters whatever the process's locale, so the
// list, the resolver and the save flow read a name alike under every locale a host may switch to.
TEST (PresetNames, WhiteSpaceAtTheEndsIsTheSameUnderEveryLocale)
{
    struct Case
    {
        const char* name;      // UTF-8
        const char* clean;     // what the save flow makes of it, nullptr when it is refused
        const char* reference; // what the resolver reads it as
        bool listable;         // as a file name with ".zol"
    };
    const Case cases[] = {
        { "Kick\xe3\x80\x80", "Kick", "Kick", false },                        // U+3000 ideographic space
        { "\xe2\x80\xa8Kick", "Kick", "Kick", false },                        // U+2028 line separator
        { "Kick\xe2\x80\x83", "Kick", "Kick", false },                        // U+2003 em space
        { "Kick\xe1\x9a\x80", "Kick", "Kick", false },                        // U+1680 ogham space mark
        { "Kick\xc2\xa0", "Kick\xc2\xa0", "Kick\xc2\xa0", true },             // U+00A0 no-break space is a character
        { "Kick\xe2\x80\xaf", "Kick\xe2\x80\xaf", "Kick\xe2\x80\xaf", true }, // U+202F narrow no-break space
        { "\xe3\x80\x80", nullptr, "", false },
        { "Kick \xe3\x80\x80.", "Kick", "Kick \xe3\x80\x80.", true }, // the dot ends it, then the save trims
        { "Kick\t", "Kick", "Kick", false },
    };

    for (const auto* locale : { "C", "C.UTF-8" })
    {
        SCOPED_TRACE (locale);
        ScopedLocale scoped (locale);
        if (! scoped.isActive())
            GTEST_SKIP() << "no locale " << locale << " on this system";

        for (const auto& c : cases)
        {
            SCOPED_TRACE (bytenames::escaped (c.name));
            const juce::String name (juce::CharPointer_UTF8 (c.name));
            juce::String clean, error;
            EXPECT_EQ (PresetNames::sanitisePresetName (name, clean, error), c.clean != nullptr);
            EXPECT_EQ (clean, c.clean != nullptr ? juce::String (juce::CharPointer_UTF8 (c.clean)) : juce::String());
            EXPECT_EQ (PresetNames::referencePath (name), juce::String (juce::CharPointer_UTF8 (c.reference)));
            EXPECT_EQ (PresetNames::isListableName ((std::string (c.name) + ".zol").c_str()), c.listable);
        }
    }
}
