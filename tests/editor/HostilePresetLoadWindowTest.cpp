// Preset files that others have put in the preset folder, chosen in the window as a user chooses any preset: each is
// reported as unreadable at once, and the live settings stay as they were.

#include "tests/editor/PresetWindowFixture.h"
#include "tests/support/Watchdog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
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
