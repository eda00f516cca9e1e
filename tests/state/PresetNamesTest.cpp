#include "state/PresetNames.h"

#include <gtest/gtest.h>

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
