#include "tests/support/ScopedHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The plug-in creates its preset folders under HOME when it is instantiated: the host tests give it a
// fresh temporary HOME, so they never touch the real one and always start from a first run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const lumo::test::ScopedHome home;
    const juce::ScopedJuceInitialiser_GUI juce; // hosting needs a message manager on this thread
    return RUN_ALL_TESTS();
}
