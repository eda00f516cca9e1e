#include "engine/ParameterLayout.h"

#include "engine/FilterValues.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterText.h"

#include <cmath>
#include <memory>

namespace
{
using Group = juce::AudioProcessorParameterGroup;
using FloatAttributes = juce::AudioParameterFloatAttributes;

juce::ParameterID idOf (const char* id)
{
    return { id, 0 };
}

std::unique_ptr<juce::AudioParameterFloat> linearFloat (const char* id,
                                                        const char* name,
                                                        float start,
                                                        float end,
                                                        float interval,
                                                        float defaultValue,
                                                        FloatAttributes attributes = {})
{
    return std::make_unique<juce::AudioParameterFloat> (
        idOf (id), name, juce::NormalisableRange<float> { start, end, interval, 1.0f }, defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterBool> toggle (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (idOf (id), name, defaultValue);
}

std::unique_ptr<juce::AudioParameterChoice> choice (const char* id,
                                                    const char* name,
                                                    const juce::StringArray& choices,
                                                    int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (idOf (id), name, choices, defaultIndex);
}

juce::NormalisableRange<float> releaseRange()
{
    // Single precision on purpose: this skew puts 100 ms (90/1490 of the travel) at half travel.
    const auto skew = std::log (0.5f) / std::log (0.060402684f);
    return makeTwoSegmentRange ({ 10.0f, 1500.0f, 0.01f, skew });
}

std::unique_ptr<juce::AudioParameterFloat> outputHpfParameter()
{
    juce::NormalisableRange<float> range { 0.0f, 20000.0f, hpfFrom0To1, hpfTo0To1, [] (float, float, float v) {
                                              return sanitiseHpfValue (v);
                                          } };
    return std::make_unique<juce::AudioParameterFloat> (idOf (ParamIds::outputHpf),
                                                        "Output HPF",
                                                        range,
                                                        0.0f,
                                                        FloatAttributes()
                                                            .withStringFromValueFunction (hpfTextFromValue)
                                                            .withValueFromStringFunction (hpfTextToValue));
}

std::unique_ptr<juce::AudioParameterFloat> outputLpfParameter()
{
    juce::NormalisableRange<float> range { 10.0f, 20001.0f, lpfFrom0To1, lpfTo0To1, [] (float, float, float v) {
                                              return sanitiseLpfValue (v);
                                          } };
    return std::make_unique<juce::AudioParameterFloat> (idOf (ParamIds::outputLpf),
                                                        "Output LPF",
                                                        range,
                                                        20001.0f,
                                                        FloatAttributes()
                                                            .withStringFromValueFunction (lpfTextFromValue)
                                                            .withValueFromStringFunction (lpfTextToValue));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<Group> ("general",
                                         "General",
                                         "/",
                                         toggle (ParamIds::bypassOn, "Bypass", false),
                                         linearFloat (ParamIds::inputGain, "Input", -45.0f, 45.0f, 0.01f, 0.0f),
                                         linearFloat (ParamIds::outputGain, "Output", -30.0f, 30.0f, 0.01f, 0.0f)));

    layout.add (std::make_unique<Group> (
        "compressor",
        "Compressor",
        "/",
        std::make_unique<juce::AudioParameterFloat> (idOf (ParamIds::releaseMs), "Release", releaseRange(), 100.0f),
        linearFloat (ParamIds::threshold, "Threshold", -40.0f, 0.0f, 0.01f, -18.0f),
        toggle (ParamIds::kneeHard, "Soft Knee", false),
        toggle (ParamIds::detectorPeak, "Detector", true),
        toggle (ParamIds::autoRelease, "Auto Release Mode", false)));

    layout.add (std::make_unique<Group> (
        "advanced",
        "Advanced",
        "/",
        toggle (ParamIds::autoGainOn, "Auto Gain", false),
        toggle (ParamIds::dualMono, "Dual Mono", false),
        linearFloat (ParamIds::mix, "Global Mix", 0.0f, 1.0f, 0.001f, 1.0f),
        outputHpfParameter(),
        outputLpfParameter(),
        choice (ParamIds::mode, "Compressor Type", { "3A", "2A", "1B", "0C" }, 0),
        choice (ParamIds::safeMode, "Limiter Mode", { "Off", "Safe", "Aggro" }, 1),
        linearFloat (ParamIds::scHpf,
                     "Sidechain HPF",
                     0.0f,
                     241.0f,
                     1.0f,
                     0.0f,
                     FloatAttributes()
                         .withStringFromValueFunction (scHpfTextFromValue)
                         .withValueFromStringFunction (scHpfTextToValue))));

    layout.add (std::make_unique<Group> ("character",
                                         "Character",
                                         "/",
                                         linearFloat (ParamIds::depth, "Depth", -24.0f, 24.0f, 0.01f, 0.0f),
                                         linearFloat (ParamIds::tilt, "Tone", -12.0f, 12.0f, 0.01f, 0.0f),
                                         linearFloat (ParamIds::clarity, "Clarity", -12.0f, 12.0f, 0.01f, 0.0f),
                                         linearFloat (ParamIds::drive, "Drive", 0.0f, 1.0f, 0.001f, 0.0f),
                                         linearFloat (ParamIds::detail, "Detail", 0.0f, 10.0f, 0.01f, 0.0f),
                                         toggle (ParamIds::trafoOn, "Transformer", true)));

    return layout;
}
