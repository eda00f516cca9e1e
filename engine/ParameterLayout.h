#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The 22 host parameters in their four groups, in the order hosts list them. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
