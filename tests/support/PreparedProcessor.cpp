/*
 * Prepares the fixture's processor before each test, sets and reads parameters in real units, and
 * feeds audio through processBlock in slices. render works on its own copy of the buffer, while
 * renderInBlocks works on the caller's buffer.
 */
#include "tests/support/PreparedProcessor.h"

namespace lumo::test
{
void PreparedProcessor::SetUp()
{
    processor.prepareToPlay (sampleRate, blockSize);
}

void PreparedProcessor::set (const char* id, float realValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    // An unknown id fails the test, and the method returns before anything is set.
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

float PreparedProcessor::get (const char* id) const
{
    const auto* value = processor.apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

juce::AudioBuffer<float> PreparedProcessor::render (juce::AudioBuffer<float> audio, int block)
{
    renderInBlocks (processor, audio, block);
    return audio;
}

void renderInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const auto length = juce::jmin (block, audio.getNumSamples() - start);
        // Refers to the same samples from start onwards and copies none; 1200 samples at a block
        // of 512 go through as 512, 512 and 176.
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (part, midi);
    }
}
} // namespace lumo::test
