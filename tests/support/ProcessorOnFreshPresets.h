#pragma once

#include "plugin/LUMOAudioProcessor.h"
#include "state/PresetManager.h"
#include "tests/support/ScopedHome.h"

#include <gtest/gtest.h>

namespace lumo::test
{
/** A processor over preset folders of the test's own, for tests that lay out preset files and load them through its
    preset manager. */
class ProcessorOnFreshPresets : public ::testing::Test
{
protected:
    ScopedHome home; // before the processor, which creates the preset folders
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    PresetManager& presets = *processor.getPresetManager();
    juce::File root = presets.getPresetRoot();

    /** The live threshold in dB: each test's files hold thresholds of their own, so it shows which one loaded. */
    float threshold() { return processor.apvts.getRawParameterValue ("threshold")->load(); }
};
} // namespace lumo::test
