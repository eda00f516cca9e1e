#pragma once

#include "tools/hostkit/HostKit.h"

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

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

} // namespace lumo::host
