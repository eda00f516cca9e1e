#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The plug-in creates its preset folders under HOME when it is instantiated: the host tests give it a
// fresh temporary HOME, so they never touch the real one and always start from a first run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("lumo-host-tests-home", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 1;
    {
        const juce::ScopedJuceInitialiser_GUI juce; // hosting needs a message manager on this thread
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    setenv ("HOME", previousHome.toRawUTF8(), 1);
    return result;
}
