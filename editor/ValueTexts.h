#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The texts the window's knobs and sliders show for their values, and the reading of what the user types into the
    Detail and Drive labels. Pure functions of their arguments, so their tables can be tested without a window. */
namespace ValueTexts
{
/** Input, Threshold and Output: one decimal and " dB"; anything within 0.05 of zero reads "0.0 dB". */
juce::String gainValueText (double decibels);

/** Release: whole milliseconds and " ms". */
juce::String releaseValueText (double milliseconds);

/** Detail, by the slider's travel (0 bottom, 1 top, clamped): 0.00 dB to 6.00 dB whatever the parameter's range. */
juce::String detailTextForProportion (double proportion);

/** Drive, by the slider's travel (clamped): 0% to 100%. */
juce::String driveTextForProportion (double proportion);

/** Output HPF: whole hertz without a unit, "OFF" below 10 Hz. */
juce::String hpfValueText (double hertz);

/** Mix (0..1): whole percent. */
juce::String mixValueText (double mix);

/** Output LPF: whole hertz without a unit, "OFF" above 20000 Hz. */
juce::String lpfValueText (double hertz);

/** The formatter a knob shows its parameter's value with, chosen by the parameter's text rule; nullptr where the
    control keeps its own text. Detail and Drive show their slider's travel, which the editor formats itself. */
using Formatter = juce::String (*) (double);
Formatter formatterFor (const char* parameterId);

/** The Detail slider's travel (0..1) for a typed text: dB within the 6 dB span ("3", "3 dB", "3db"), or a
    percentage of it ("50%"); nothing for a text that holds no number, so the caller keeps its value. */
std::optional<double> detailProportionFromText (const juce::String& text);

/** The Drive slider's travel (0..1) for a typed percentage ("25" or "25%"); nothing for a text that holds no
    number. */
std::optional<double> driveProportionFromText (const juce::String& text);
} // namespace ValueTexts
