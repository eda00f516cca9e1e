// What JUCE's window code asks the desktop through gsettings (the theme, the screens' scale) on a busy machine, where
// gsettings answers too late: the window must leave no process of its own behind in the host.
#include "tests/editor/EditorWindowFixture.h"
#include "tests/support/ChildProcesses.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace
{
using lumo::test::childProcesses;
using lumo::test::EditorOnScreen;
using lumo::test::waitUntil;

/** A gsettings that notes what it was asked and answers only after JUCE has given up on it, put over the installed
    one for this thread and the children it starts alone: in a mount namespace of their own, so the machine's file and
    every other process are left as they are. Making the namespace takes root's rights; reason() says why when it
    could not be put in place. */
class SlowGsettings
{
public:
    SlowGsettings()
    {
        EXPECT_TRUE (folder.createDirectory().wasOk());
        const auto text = "#!/bin/sh\necho \"$*\" >> '" + log.getFullPathName() + "'\nexec sleep 10\n";
        EXPECT_TRUE (script.replaceWithText (text, false, false, "\n")); // JUCE would end the lines with CR LF
        EXPECT_TRUE (script.setExecutePermission (true));

        if (! juce::File (installed).existsAsFile())
            problem = juce::String (installed) + " is not installed, so JUCE asks nothing";
        else if (::unshare (CLONE_NEWNS) != 0)
            problem = "no mount namespace of our own (root only): " + juce::String (std::strerror (errno));
        else if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                 || ::mount (script.getFullPathName().toRawUTF8(), installed, nullptr, MS_BIND, nullptr) != 0)
            problem = "the stand-in could not be mounted: " + juce::String (std::strerror (errno));
        else
            mounted = true;
    }

    ~SlowGsettings()
    {
        if (mounted)
        {
            EXPECT_EQ (::umount2 (installed, MNT_DETACH), 0);
        }

        folder.deleteRecursively();
    }

    bool isInPlace() const { return mounted; }
    juce::String reason() const { return problem; }
    juce::StringArray questions() const { return juce::StringArray::fromLines (log.loadFileAsString().trim()); }

private:
    static constexpr const char* installed = "/usr/bin/gsettings"; // the path JUCE runs
    juce::File folder {
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lumo-gsettings", "", false)
    };
    juce::File script { folder.getChildFile ("gsettings") };
    juce::File log { folder.getChildFile ("asked.txt") };
    juce::String problem;
    bool mounted = false;
};

using DesktopSettings = EditorOnScreen;

TEST_F (DesktopSettings, ASlowGsettingsLeavesNoProcessBehindInTheHost)
{
    const SlowGsettings gsettings;

    if (! gsettings.isInPlace())
        GTEST_SKIP() << gsettings.reason();

    const auto childrenBefore = childProcesses(); // the private X server

    openEditor(); // the process's first window makes JUCE's desktop, which asks gsettings for the theme

    EXPECT_FALSE (gsettings.questions().isEmpty())
        << "JUCE never asked gsettings: its desktop was made before the test (ctest runs each test on its own)";
    EXPECT_TRUE (waitUntil ([&] { return childProcesses() == childrenBefore; }))
        << (int) (childProcesses().size() - childrenBefore.size())
        << " processes left behind, asked: " << gsettings.questions().joinIntoString (", ");
}
} // namespace
