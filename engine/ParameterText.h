#pragma once

#include "engine/DecimalNumber.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Ranges and texts of the parameters that a plain JUCE range cannot express: the two-segment release travel,
    the output filters with an off position at one end, and the side-chain filter stored as a step index but
    shown in hertz. Pure functions, called by JUCE's parameter classes on whatever thread converts a value. */

/** A range with the base's start, end and interval whose lower half is linear up to the base's centre value
    and whose upper half follows the base's skewed curve. */
juce::NormalisableRange<float> makeTwoSegmentRange (const juce::NormalisableRange<float>& base);

// Output filter travels: the first 2 % of the high-pass and the last 2 % of the low-pass are "off"; the rest is
// linear from 10 Hz to the pivot and logarithmic from the pivot to 20 kHz.
inline constexpr float hpfPivotHz = 200.0f;
inline constexpr float lpfPivotHz = 2000.0f;
inline constexpr float filterOffZone = 0.02f;

float hpfFrom0To1 (float start, float end, float normalised);
float hpfTo0To1 (float start, float end, float valueHz);
float lpfFrom0To1 (float start, float end, float normalised);
float lpfTo0To1 (float start, float end, float valueHz);

juce::String hpfTextFromValue (float value, int maximumLength);
float hpfTextToValue (const juce::String& text);
juce::String lpfTextFromValue (float value, int maximumLength);
float lpfTextToValue (const juce::String& text);
juce::String scHpfTextFromValue (float value, int maximumLength);
float scHpfTextToValue (const juce::String& text);

/** "Off" or the step's frequency followed by " Hz". */
juce::String scHpfValueToText (float value);

/** A typed number with an optional unit ("-3.5 dB", "250ms", "120 Hz"); anything that is not a plain decimal
    number gives 0. */
float parseParameterText (const juce::String& text);
