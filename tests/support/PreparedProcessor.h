#pragma once

#include "plugin/LUMOAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace lumo::test
{
/** A processor prepared at 48 kHz with 512-sample blocks. */
class PreparedProcessor : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override;

    /** Sets a parameter by id to a real (unnormalised) value, as a host would. */
    void set (const char* id, float realValue);

    /** The parameter's current real value. */
    float get (const char* id) const;

    /** Processes the audio in place, block by block, and returns it. */
    juce::AudioBuffer<float> render (juce::AudioBuffer<float> audio, int block = blockSize);

    juce::ScopedJuceInitialiser_GUI juce; // first: the tree starts a timer, which needs a message manager
    LUMOAudioProcessor processor;
};

/** Processes a buffer through any processor in blocks of the given size. */
void renderInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int block);
} // namespace lumo::test
