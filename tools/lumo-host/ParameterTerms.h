#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace lumo::host
{

/** What one of the plug-in's parameters takes on the command line and how it shows, learnt from the hosted
    parameter's own texts (its choices, the ends of its range, its off position); only the unit comes from us,
    for the parameters whose texts show none. Message thread. */
class ParameterTerms
{
public:
    ParameterTerms (juce::AudioProcessorParameter& parameter, const juce::String& ourId);

    /** The plug-in's text for a normalised value, with the unit where the text shows none: "-18.00 dB", "OFF". */
    juce::String textWithUnit (float normalised) const;
    juce::String currentTextWithUnit() const { return textWithUnit (parameter.getValue()); }
    juce::String defaultTextWithUnit() const { return textWithUnit (parameter.getDefaultValue()); }

    /** What the parameter takes: "a number from -40.00 to 0.00 dB", "OFF, or a number from 10 to 20000 Hz",
        "3A, 2A, 1B or 0C", "on or off". */
    juce::String describeAccepted() const;

    enum class Outcome
    {
        set,      // the parameter now shows the value asked for
        refused,  // the text is not a value the parameter takes; nothing changed
        notTaken, // the plug-in's own parser read it as something else
    };

    /** Sets the parameter from a value typed in its own terms, through the plug-in's own text parser, as a host's
        text field would. Anything but a value the parameter takes is refused with a reason; nothing is clamped. */
    [[nodiscard]] Outcome set (const juce::String& typed, juce::String& error);

private:
    enum class Kind
    {
        number,
        choice,
        toggle
    };

    juce::String textAt (float normalised) const;
    bool isOffText (const juce::String& text) const;
    float onEdge (bool offAtStart) const;
    void readNumberTerms();
    bool shows (const juce::String& expectedText, double expectedNumber) const;

    juce::AudioProcessorParameter& parameter;
    juce::String id;
    Kind kind = Kind::number;
    juce::StringArray choices;      // a choice's names, or a toggle's off and on texts, in the plug-in's spelling
    juce::String unit, offText;     // offText: the plug-in's text for an off position, when the range has one
    juce::String lowText, highText; // the plug-in's texts at the ends of the range of numbers
    double low = 0.0, high = 0.0;
};

} // namespace lumo::host
