#pragma once

#include "HostKit.h"

#include <gtest/gtest.h>

namespace lumo::host
{

/** A fresh LUMO instance loaded from the built bundle for each test; message thread. */
class HostedLumo : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { plugin.reset(); }

    /** Another instance from the same bundle; fails the test when it can't be made. */
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512);

    /** The hosted parameter with our id; fails the test when there is none. */
    juce::AudioProcessorParameter& parameter (const char* ourId);

    /** Puts both buses on the channel count and prepares the instance, as a host starting playback. */
    static void prepare (juce::AudioPluginInstance& instance, int numChannels, double sampleRate, int blockSize);

    /** Our 22 parameters as the host sees them, without the wrapper's own bypass. */
    static juce::Array<juce::AudioProcessorParameter*> ourParameters (juce::AudioPluginInstance& instance);

    /** Every one of our parameters to a random normalised value, as host automation would. */
    static void setRandomly (juce::AudioPluginInstance& instance, juce::Random& random);

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

} // namespace lumo::host
