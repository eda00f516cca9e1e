#include "tests/support/HeadlessDisplay.h"
#include "tests/support/ScopedHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstring>

// Window tests, of the editor in this process and of the built plug-in's window through a host: each process gets a
// private X server, a fresh HOME for the plug-in's preset folders, and the message manager on this thread. ctest
// runs every test in a process of its own, so process-wide things (the typefaces, the shadow cache, the state
// clipboard) start fresh each time.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS(); // listing needs no screen

    const lumo::test::HeadlessDisplay display;

    if (! display.isRunning())
    {
        fprintf (stderr, "could not start Xvfb for the window tests (setup.sh installs it)\n");
        return 1;
    }

    const lumo::test::ScopedHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
