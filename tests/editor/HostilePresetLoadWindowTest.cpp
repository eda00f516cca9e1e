// Preset files and names that others have put in the preset folder, met in the window as a user meets any preset:
// an unreadable file is reported at once and changes nothing; a name in another encoding is not listed.

#include "editor/PresetListing.h"
#include "tests/editor/PresetWindowFixture.h"
#include "tests/support/ByteNames.h"
#include "tests/support/Watchdog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace
{
namespace bytenames = lumo::test::bytenames;

/** Lets a reader stuck in opening a FIFO go: the write end opened and closed gives it an end of file. */
void releaseFifo (const juce::File& fifo)
{
    const auto descriptor = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0)
        ::close (descriptor);
}

class HostilePresetLoad : public lumo::test::PresetWindow
{};
} // namespace

TEST_F (HostilePresetLoad, EveryUnreadablePresetShowsLoadFailedAndChangesNothing)
{
    const auto user = userFolder();
    const auto pipe = user.getChildFile ("Pipe.zol");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (user.getChildFile ("Zero.zol"), true));
    const auto deep = "<PARAMETERS_LUMO>" + juce::String::repeatedString ("<a>", 30000);
    ASSERT_TRUE (user.getChildFile ("Deep.zol").replaceWithText (deep));

    set ("threshold", -30.0f);
    openEditor();

    // closed as people close it: with its button, with Return, with Escape
    const std::pair<const char*, const char*> cases[] = { { "Pipe", "click" },
                                                          { "Zero", "return" },
                                                          { "Deep", "escape" } };
    for (const auto& [label, close] : cases)
    {
        SCOPED_TRACE (label);
        {
            const lumo::test::Watchdog watchdog (std::chrono::seconds (10), [&] { releaseFifo (pipe); });
            choose (label);
            EXPECT_FALSE (watchdog.hasFired());
        }

        auto* shown = confirmation();
        ASSERT_NE (shown, nullptr);
        EXPECT_EQ (shown->titleLabel.getText(), "Load Failed");
        EXPECT_EQ (shown->messageLabel.getText(), "The preset file could not be read.");
        saveScreenshot (juce::String ("hostile-preset-load-failed-") + label);
        if (juce::String (close) == "click")
            driver.click (shown->okButton);
        else
            driver.pressKey (*shown,
                             juce::KeyPress (juce::String (close) == "return" ? juce::KeyPress::returnKey
                                                                              : juce::KeyPress::escapeKey));
        EXPECT_TRUE (noDialogIsOpen());
        EXPECT_NEAR (value ("threshold"), -30.0f, 1.0e-3f);
        EXPECT_EQ (liveSlotName(), "Factory/Default");
    }
}

// An archive made on an older system leaves names in Latin-1 or broken UTF-8 in the user folder, and other programs
// leave names a preset reference cannot carry. The list opens and shows only presets that load their own file; every
// one it shows can be chosen, stepped to and deleted, and nothing else in the preset folder changes.
TEST_F (HostilePresetLoad, NamesInAnyEncodingListOnlyWhatLoadsItsOwnFile)
{
    keepFactoryPresets ({ "Default" });
    const std::pair<std::string, float> files[] = {
        { "User/M\xfcller/Lead.zol", -30.0f },                                   // Latin-1 folder
        { "User/Caf\xe9.zol", -31.0f },                                          // Latin-1 file
        { "User/x\xfe.zol", -32.0f },          { "User/\xa9 2019.zol", -33.0f }, // a continuation byte with no lead
        { "User/trail .zol", -34.0f },                                          // names a reference would trim or split
        { "User/back\\slash.zol", -35.0f },    { "User/dot..dot.zol", -12.0f }, // a name, and listed
        { "User/Fine.zol", -14.0f },
    };
    for (const auto& [path, threshold] : files)
    {
        const auto text =
            "<PARAMETERS_LUMO><PARAM id=\"threshold\" value=\"" + std::to_string (threshold) + "\"/></PARAMETERS_LUMO>";
        ASSERT_TRUE (bytenames::writeFile (bytenames::pathIn (presetRoot(), path), text));
    }
    const std::map<juce::String, float> listable = { { "Factory/Default", -18.0f },
                                                     { "User/dot..dot", -12.0f },
                                                     { "User/Fine", -14.0f } };
    const auto rootPath = presetRoot().getFullPathName().toStdString();
    auto expectedTree = bytenames::treeOf (rootPath);

    openEditor();
    juce::StringArray shown;
    for (const auto& row : openCallout().getVisibleRows())
        if (row.type == PresetEntryType::preset)
            shown.add (row.reference);
    driver.click (part ("presetDisplay"));
    ASSERT_TRUE (calloutIsClosed());
    EXPECT_EQ (shown.joinIntoString (", ").toStdString(), "Factory/Default, User/dot..dot, User/Fine");

    // Each row the list shows, chosen with the mouse: it loads its own values.
    for (const auto& reference : shown)
    {
        SCOPED_TRACE (reference);
        lumo::test::pumpMessages (250);
        choose (PresetListing::displayNameOf (reference));
        EXPECT_EQ (liveSlotName(), reference);
        if (listable.count (reference) == 0)
        {
            ADD_FAILURE() << "listed: " << bytenames::escaped (reference.toStdString());
            continue;
        }
        EXPECT_NEAR (value ("threshold"), listable.at (reference), 1.0e-3f);
    }

    // Stepped to with the buttons and the keys, in list order: the same.
    const auto shiftLeft = juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);
    const std::pair<std::function<void()>, const char*> steps[] = {
        { [&] { driver.click (part ("nextPresetButton")); }, "Factory/Default" },
        { [&] { driver.click (part ("nextPresetButton")); }, "User/dot..dot" },
        { [&] { driver.pressKey (part ("previousPresetButton"), shiftLeft); }, "Factory/Default" },
        { [&] { driver.click (part ("previousPresetButton")); }, "User/Fine" },
        { [&] { driver.click (part ("previousPresetButton")); }, "User/dot..dot" },
    };
    for (const auto& [step, reference] : steps)
    {
        SCOPED_TRACE (reference);
        step();
        EXPECT_TRUE (lumo::test::waitUntil ([&] { return liveSlotName() == reference; })) << liveSlotName();
        EXPECT_NEAR (value ("threshold"), listable.at (reference), 1.0e-3f);
    }

    // Each user preset shown, deleted through the list: that file goes, nothing else.
    for (const auto* name : { "dot..dot", "Fine" })
    {
        SCOPED_TRACE (name);
        lumo::test::pumpMessages (250);
        choose (name);
        lumo::test::pumpMessages (250);
        openCallout();
        clickRow ("Delete Current Preset");
        auto* shownDialog = confirmation();
        ASSERT_NE (shownDialog, nullptr);
        driver.click (shownDialog->okButton);
        EXPECT_TRUE (noDialogIsOpen());
        EXPECT_EQ (liveSlotName(), "Factory/Default");

        const auto gone = std::find_if (expectedTree.begin(), expectedTree.end(), [&] (const std::string& line) {
            return line.rfind ("User/" + std::string (name) + ".zol = ", 0) == 0;
        });
        ASSERT_NE (gone, expectedTree.end());
        expectedTree.erase (gone);
        EXPECT_EQ (bytenames::treeOf (rootPath), expectedTree);
    }
}
