/*
 * Builds the host parameter layout from parameterTable. Each row becomes a bool, choice or float
 * parameter. Floats get a range from their RangeKind and, for the high-pass, low-pass and
 * side-chain step rules, their own text functions. The rows are collected into the four groups in
 * parameterGroups order.
 */
#include "engine/ParameterLayout.h"

#include "engine/FilterValues.h"
#include "engine/ParameterTable.h"
#include "engine/ParameterText.h"

#include <cmath>
#include <memory>

namespace
{
using FloatAttributes = juce::AudioParameterFloatAttributes;

juce::NormalisableRange<float> twoSegmentBase (const RangeSpec& range)
{
    // Single precision on purpose: the skew that puts the centre (90/1490 of the span for 100 ms) at half travel.
    const auto skew = std::log (0.5f) / std::log ((range.centre - range.start) / (range.end - range.start));
    // For the release range, 90/1490 ≈ 0.0604 gives a skew of about 0.247, and JUCE's skewed
    // mapping at 0.5 then returns 10 + 1490 × 0.0604 ≈ 100 ms.
    return { range.start, range.end, range.interval, skew };
}

juce::NormalisableRange<float> rangeOf (const RangeSpec& range)
{
    switch (range.kind)
    {
        case RangeKind::twoSegment:
            return makeTwoSegmentRange (twoSegmentBase (range));
        case RangeKind::outputHpf:
            // Snapping through sanitiseHpfValue makes any value the host sets land on whole hertz
            // or on the off value 0.
            return { range.start, range.end, hpfFrom0To1, hpfTo0To1, [] (float, float, float v) {
                        return sanitiseHpfValue (v);
                    } };
        case RangeKind::outputLpf:
            return { range.start, range.end, lpfFrom0To1, lpfTo0To1, [] (float, float, float v) {
                        return sanitiseLpfValue (v);
                    } };
        case RangeKind::linear:
            break;
    }
    // Linear ranges use skew 1, so travel maps evenly and snaps to the row's interval, where an
    // interval of 0 means no snapping.
    return { range.start, range.end, range.interval, 1.0f };
}

// The filters show and read their own texts; every other number keeps JUCE's.
FloatAttributes hostTextsOf (TextRule rule)
{
    switch (rule)
    {
        case TextRule::outputHpf:
            return FloatAttributes()
                .withStringFromValueFunction (hpfTextFromValue)
                .withValueFromStringFunction (hpfTextToValue);
        case TextRule::outputLpf:
            return FloatAttributes()
                .withStringFromValueFunction (lpfTextFromValue)
                .withValueFromStringFunction (lpfTextToValue);
        case TextRule::scHpfSteps:
            return FloatAttributes()
                .withStringFromValueFunction (scHpfTextFromValue)
                .withValueFromStringFunction (scHpfTextToValue);
        case TextRule::switchState:
        case TextRule::gainDb:
        case TextRule::milliseconds:
        case TextRule::detailSpan:
        case TextRule::percent:
        case TextRule::twoDecimals:
            break;
    }
    return {};
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& row)
{
    // The version hint is 0 for every parameter.
    const juce::ParameterID id { row.id, 0 };
    switch (row.kind)
    {
        // Toggles and choices ignore the row's range and text rule, and JUCE builds their ranges
        // itself.
        case ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);
        case ParameterKind::choice:
            // The default is truncated to an int index, so the table's default must be a whole
            // number.
            return std::make_unique<juce::AudioParameterChoice> (
                id, row.name, juce::StringArray (row.choices.names, row.choices.size), (int) row.defaultValue);
        case ParameterKind::number:
            break;
    }
    return std::make_unique<juce::AudioParameterFloat> (
        id, row.name, rangeOf (row.range), row.defaultValue, hostTextsOf (row.text));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (size_t g = 0; g < parameterGroups.size(); ++g)
    {
        auto group =
            std::make_unique<juce::AudioProcessorParameterGroup> (parameterGroups[g].id, parameterGroups[g].name, "/");

        // Each group scans the whole table, so rows keep their table order inside a group, and
        // every row, having exactly one group, is added once.
        for (const auto& row : parameterTable)
            if (row.group == static_cast<ParameterGroup> (g))
                group->addChild (createParameter (row));

        layout.add (std::move (group));
    }

    return layout;
}
