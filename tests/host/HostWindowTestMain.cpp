#include "tests/support/HeadlessDisplay.h"
#include "tests/support/ScopedHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstring>

// Host tests that open the plug-in's window: like the other host tests, with a fresh HOME for the plug-in's preset
// folders, and a private X server of their own for every process.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS(); // listing needs no screen

    const lumo::test::HeadlessDisplay display;

    if (! display.isRunning())
    {
        fprintf (stderr, "could not start Xvfb for the host window tests (setup.sh installs it)\n");
        return 1;
    }

    const lumo::test::ScopedHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
