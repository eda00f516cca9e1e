/*
 * Sets up each test's instance and its helpers: SetUp scans the built bundle with the fixture's
 * host and then loads plugin through load, parameter looks up a hosted parameter of plugin by id,
 * and prepare sets the channel count before prepareToPlay.
 */
#include "HostedLumo.h"

namespace lumo::host
{

void HostedLumo::SetUp()
{
    juce::String error;
    ASSERT_TRUE (host.scan (builtBundle(), error)) << error;
    plugin = load();
    ASSERT_NE (plugin, nullptr);
}

std::unique_ptr<juce::AudioPluginInstance> HostedLumo::load (double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = host.createInstance (sampleRate, blockSize, error);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions returning
    // void; a null instance is still returned to the caller.
    EXPECT_NE (instance, nullptr) << "could not instantiate " << builtBundle().getFullPathName() << ": " << error;
    return instance;
}

juce::AudioProcessorParameter& HostedLumo::parameter (const char* ourId)
{
    if (auto* found = findParameter (*plugin, ourId))
        return *found;

    ADD_FAILURE() << "the host sees no parameter with id " << ourId;
    static juce::AudioParameterFloat missing ("missing", "missing", 0.0f, 1.0f, 0.0f); // keeps the caller running
    return missing;
}

void HostedLumo::prepare (juce::AudioPluginInstance& instance, int numChannels, double sampleRate, int blockSize)
{
    ASSERT_TRUE (useChannels (instance, numChannels)) << numChannels << " channels refused";
    instance.prepareToPlay (sampleRate, blockSize);
}

} // namespace lumo::host
