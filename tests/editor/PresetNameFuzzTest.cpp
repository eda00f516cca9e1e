// From a fixed seed, preset folders full of names in any encoding and spelling, as archives from other systems, sync
// tools and other programs leave them: each scan lists in a moment, every preset listed resolves to the very file it
// names, loads it and deletes it alone, and a reference of any text resolves in a moment, never outside the preset
// folders. A failing case prints the names it laid out, every byte that is not printable escaped.
#include "editor/PresetListing.h"
#include "state/XmlTextCheck.h"
#include "tests/support/ByteNames.h"
#include "tests/support/ProcessorOnFreshPresets.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace bytenames = lumo::test::bytenames;

constexpr juce::int64 seed = 0x4c554d4f; // "LUMO"
constexpr int layouts = 300;
constexpr int referencesPerLayout = 20;
constexpr auto moment = std::chrono::seconds (10); // a case takes a few milliseconds

/** Random names built from pieces of the kinds found on disk: plain words, UTF-8 of every length, Latin-1, and every
    way UTF-8 goes wrong, with the characters that mean something in a reference sprinkled in. */
class NameMaker
{
public:
    explicit NameMaker (juce::Random& r) : random (r) {}

    /** A name of up to 250 bytes: no '/', no zero byte, neither "." nor "..". */
    std::string name()
    {
        std::string made;
        for (int pieces = 1 + random.nextInt (3); --pieces >= 0;)
            made += piece();
        if (made.size() > 250)
            made.resize (250);
        return made.empty() || made == "." || made == ".." ? "x" + made : made;
    }

    /** A plain word: listed wherever it lies. */
    std::string word()
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string made;
        for (int n = 1 + random.nextInt (10); --n >= 0;)
            made += letters[random.nextInt ((int) sizeof (letters) - 1)];
        return made;
    }

private:
    std::string piece()
    {
        static const char* const specials[] = { " ",    "  ", "\\", ":", ".", "..", "...", "~",  "\t", "\n", ".zol",
                                                ".ZOL", "-",  "_",  "#", "%", "&",  "'",   "\"", "*",  "?" };
        static const char* const utf8[] = { "\xc3\xa9",     "\xe5\x90\x8d", "\xf0\x9f\x8e\xb8", "\xc2\xa0",
                                            "\xe2\x80\x8b", "\xef\xbb\xbf", "\xe3\x80\x80" };
        static const char* const broken[] = {
            "\xc0\xaf",
            "\xc1\xbf",
            "\xe0\x80\xaf",
            "\xed\xa0\x80",
            "\xed\xbf\xbf",
            "\xf4\x90\x80\x80",
            "\xf5\x80\x80\x80",
            "\xf8\x88\x80\x80\x80",
            "\xfc\x84\x80\x80\x80\x80",
            "\xe2\x82",
            "\xf0\x9f\x8e",
            "\xfe",
            "\xff",
            "\xc3",
        };

        switch (random.nextInt (7))
        {
            case 0:
            case 1:
                return word();
            case 2:
                return specials[random.nextInt ((int) std::size (specials))];
            case 3:
                return utf8[random.nextInt ((int) std::size (utf8))];
            case 4:
                return broken[random.nextInt ((int) std::size (broken))];
            case 5: // Latin-1 and stray bytes of every value above ASCII
            {
                std::string bytes;
                for (int n = 1 + random.nextInt (4); --n >= 0;)
                    bytes += (char) (0x80 + random.nextInt (0x80));
                return bytes;
            }
            default: // long: near the file system's limit
                return std::string ((size_t) (50 + random.nextInt (150)), random.nextBool() ? '\xfc' : 'a');
        }
    }

    juce::Random& random;
};

constexpr int mostFiles = 12;

/** A threshold of each file's own in the whole run: a load shows which file it read. */
float thresholdOfFile (int layout, int file) { return -40.0f + 0.01f * (float) (1 + layout * mostFiles + file); }

std::string presetText (float threshold)
{
    return "<PARAMETERS_LUMO><PARAM id=\"threshold\" value=\"" + std::to_string (threshold) + "\"/></PARAMETERS_LUMO>";
}

class PresetNameFuzz : public lumo::test::ProcessorOnFreshPresets
{
protected:
    std::string rootPath = root.getFullPathName().toStdString();
};
} // namespace

TEST_F (PresetNameFuzz, EveryListedPresetIsItsOwnFileAndAnyReferenceStaysInside)
{
    juce::Random random (seed + 36);
    NameMaker names (random);

    for (int layout = 0; layout < layouts; ++layout)
    {
        bytenames::removeTree (rootPath);
        ASSERT_TRUE (bytenames::makeFolders (rootPath + "/User"));

        // Folders below User/, the root or a folder of the root's own, then files in them.
        std::vector<std::string> folders { "User", "", "Factory" };
        for (int n = random.nextInt (5); --n >= 0;)
        {
            const auto& parent = folders[(size_t) random.nextInt ((int) folders.size())];
            const auto folder = (parent.empty() ? "" : parent + "/") + names.name();
            if (bytenames::makeFolders (rootPath + "/" + folder))
                folders.push_back (folder);
        }

        std::string laidOut;
        std::map<std::string, float> thresholdIn;
        std::set<std::string> plainUserFiles; // named so that the list must show them
        const auto fileCount = 2 + random.nextInt (mostFiles - 2);
        for (int n = 0; n < fileCount; ++n)
        {
            const auto plain = n == 0;
            const auto& folder = plain ? folders[0] : folders[(size_t) random.nextInt ((int) folders.size())];
            const auto suffix = random.nextInt (8) == 0 ? std::string (random.nextBool() ? ".ZOL" : "") : ".zol";
            const auto leaf = (plain ? names.word() : names.name()) + (plain ? ".zol" : suffix);
            const auto relative = (folder.empty() ? "" : folder + "/") + leaf;
            const auto value = thresholdOfFile (layout, n);
            if (bytenames::writeFile (rootPath + "/" + relative, presetText (value)))
            {
                thresholdIn[relative] = value;
                laidOut += "  " + bytenames::escaped (relative) + "\n";
                if (plain)
                    plainUserFiles.insert (relative);
            }
        }
        SCOPED_TRACE ("layout " + std::to_string (layout) + ":\n" + laidOut);

        // One watch over the whole case: the scan and every resolve in it together take a moment at most.
        const lumo::test::Watchdog watchdog (moment);
        const auto list = PresetListing::listPresets (root);

        // Each listed reference is the path of its own file, without the suffix in our spelling; no two name one file.
        std::set<std::string> filesListed;
        for (const auto& item : list)
        {
            SCOPED_TRACE (bytenames::escaped (item.reference.toStdString()));
            ASSERT_TRUE (XmlTextCheck::isValidUtf8 (item.reference.toRawUTF8(), item.reference.getNumBytesAsUTF8()));

            const auto file = presets.resolvePresetFile (item.reference);
            ASSERT_TRUE (file.existsAsFile());
            const auto relative = file.getRelativePathFrom (root);
            EXPECT_TRUE (relative == item.reference + ".zol"
                         || (relative == item.reference && ! item.reference.endsWith (".zol")))
                << bytenames::escaped (relative.toStdString());
            EXPECT_TRUE (filesListed.insert (relative.toStdString()).second);

            ASSERT_TRUE (presets.loadPresetFile (file));
            ASSERT_EQ (thresholdIn.count (relative.toStdString()), 1u);
            EXPECT_NEAR (threshold(), thresholdIn[relative.toStdString()], 1.0e-3f);
        }
        for (const auto& plain : plainUserFiles)
            EXPECT_EQ (filesListed.count (plain), 1u) << "left out: " << bytenames::escaped (plain);

        // References of any text: read in a moment, never outside, and deleting by them removes nothing.
        const auto before = bytenames::treeOf (rootPath);
        for (int n = 0; n < referencesPerLayout; ++n)
        {
            juce::juce_wchar text[40] = {};
            const juce::juce_wchar pool[] = { '/', '\\', '.',  ':',    ' ',    '~',    'U',      's',      'e',
                                              'r', 'a',  0xe9, 0xd800, 0xdfff, 0xfffe, 0x10ffff, 0x110000, 0x7fffffff };
            for (int i = random.nextInt (39); --i >= 0;)
                text[i] = random.nextBool() ? pool[random.nextInt ((int) std::size (pool))]
                                            : (juce::juce_wchar) (1 + random.nextInt (0x11ffff));
            const juce::String reference { juce::CharPointer_UTF32 (text) };

            const auto file = presets.resolvePresetFile (reference);
            EXPECT_TRUE (file == juce::File() || file.getFullPathName().startsWith (root.getFullPathName() + "/"))
                << bytenames::escaped (file.getFullPathName().toStdString());
            if (! file.existsAsFile()) // a random text may well name a file laid out above: that one is kept
            {
                EXPECT_FALSE (presets.deleteUserPreset (reference));
            }
        }
        EXPECT_EQ (bytenames::treeOf (rootPath), before);

        // Deleting a listed user preset removes the file the list showed for it and nothing else.
        for (const auto& item : list)
        {
            if (! item.reference.startsWith ("User/"))
                continue;

            auto expected = bytenames::treeOf (rootPath);
            const auto relative = presets.resolvePresetFile (item.reference).getRelativePathFrom (root).toStdString();
            const auto line = std::find_if (expected.begin(), expected.end(), [&] (const std::string& entry) {
                return entry.rfind (relative + " = ", 0) == 0;
            });
            ASSERT_NE (line, expected.end());
            expected.erase (line);

            EXPECT_EQ (presets.deleteListedPreset (item.reference, item.identity), PresetManager::DeleteResult::deleted)
                << bytenames::escaped (relative);
            EXPECT_EQ (bytenames::treeOf (rootPath), expected);
        }

        EXPECT_FALSE (watchdog.hasFired());
        if (HasFailure())
            return;
    }
    RecordProperty ("layouts", layouts);
}
