#pragma once

#include "engine/ParameterIds.h"

#include <array>
#include <cstddef>
#include <string_view>

/** Every host parameter's facts, stated once and in the order hosts list them: id, name, group, range, default, the
    step its control shows and the rule its texts follow. The layout, the engine's fallbacks, the change mark and the
    texts of the window and of lumo-host all read them. Plain constants without JUCE, so that a tool which does not
    link the plug-in's code can read them as well. */

enum class ParameterGroup
{
    general,
    compressor,
    advanced,
    character
};

struct ParameterGroupSpec
{
    const char* id;
    const char* name;
};

/** The groups in the order hosts list them, indexed by ParameterGroup. */
inline constexpr std::array<ParameterGroupSpec, 4> parameterGroups { {
    { "general", "General" },
    { "compressor", "Compressor" },
    { "advanced", "Advanced" },
    { "character", "Character" },
} };

enum class ParameterKind
{
    toggle,
    choice,
    number
};

/** How a number's travel (normalised 0..1) maps to its value. */
enum class RangeKind
{
    linear,     // start to end in steps of the interval
    twoSegment, // a straight line up to the centre at half travel, then the skewed curve that puts the centre there
    outputHpf,  // off (the start) over the first 2 % of the travel, then 10 Hz up to the end, in whole hertz
    outputLpf   // from 10 Hz, in whole hertz, to off (the end) over the last 2 % of the travel
};

struct RangeSpec
{
    RangeKind kind;
    float start, end;
    float interval; // 0: any value, or the range's own snapping
    float centre;   // a two-segment range's value at half travel; unused by the others
};

/** The rule a parameter's texts follow. It picks the texts the host shows (the filters' own, JUCE's for the rest),
    the window control's formatter, and the text the change mark compares two values by. */
enum class TextRule
{
    switchState,  // a switch or a choice: its index
    gainDb,       // one decimal; within 0.05 of zero is zero
    milliseconds, // whole milliseconds
    detailSpan,   // the travel shown as 0.00 to 6.00 dB, whatever the range
    percent,      // the travel in whole percent
    outputHpf,    // "OFF" below 10 Hz, else whole hertz
    outputLpf,    // "OFF" above 20000 Hz, else whole hertz
    scHpfSteps,   // "Off" for step 0, else the step's hertz
    twoDecimals   // two decimals
};

struct ChoiceList
{
    const char* const* names;
    int size;
};

struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterGroup group;
    ParameterKind kind;
    RangeSpec range;    // a switch's is 0..1 and a choice's 0..size-1, as JUCE makes them
    float defaultValue; // the real value: a switch's 0 or 1, a choice's index
    ChoiceList choices; // a choice's names, in index order
    TextRule text;
    double compareStep; // the resolution the change mark rounds a value to before comparing; 0: not rounded
    const char* unit;   // the unit of the real value, empty for none
};

namespace parameterRows
{
inline constexpr const char* compressorTypes[] = { "3A", "2A", "1B", "0C" };
inline constexpr const char* limiterModes[] = { "Off", "Safe", "Aggro" };

constexpr RangeSpec linear (float start, float end, float interval)
{
    return { RangeKind::linear, start, end, interval, 0.0f };
}

constexpr ParameterSpec toggle (const char* id, const char* name, ParameterGroup group, bool isOn)
{
    return { id,
             name,
             group,
             ParameterKind::toggle,
             linear (0.0f, 1.0f, 1.0f),
             isOn ? 1.0f : 0.0f,
             { nullptr, 0 },
             TextRule::switchState,
             0.0,
             "" };
}

template <std::size_t size>
constexpr ParameterSpec
choice (const char* id, const char* name, ParameterGroup group, const char* const (&names)[size], int defaultIndex)
{
    return { id,
             name,
             group,
             ParameterKind::choice,
             linear (0.0f, (float) (size - 1), 1.0f),
             (float) defaultIndex,
             { names, (int) size },
             TextRule::switchState,
             0.0,
             "" };
}

constexpr ParameterSpec number (const char* id,
                                const char* name,
                                ParameterGroup group,
                                RangeSpec range,
                                float defaultValue,
                                TextRule text,
                                double compareStep,
                                const char* unit)
{
    return { id, name, group, ParameterKind::number, range, defaultValue, { nullptr, 0 }, text, compareStep, unit };
}
} // namespace parameterRows

/** The 22 host parameters, in the order hosts list them. */
inline constexpr std::array<ParameterSpec, 22> parameterTable = [] {
    using namespace ParamIds;
    using namespace parameterRows;
    using T = TextRule;
    constexpr auto general = ParameterGroup::general, compressor = ParameterGroup::compressor,
                   advanced = ParameterGroup::advanced, character = ParameterGroup::character;
    constexpr auto releaseTravel = RangeSpec { RangeKind::twoSegment, 10.0f, 1500.0f, 0.01f, 100.0f };
    constexpr auto hpfTravel = RangeSpec { RangeKind::outputHpf, 0.0f, 20000.0f, 0.0f, 0.0f };
    constexpr auto lpfTravel = RangeSpec { RangeKind::outputLpf, 10.0f, 20001.0f, 0.0f, 0.0f };

    return std::array<ParameterSpec, 22> { {
        toggle (bypassOn, "Bypass", general, false),
        number (inputGain, "Input", general, linear (-45.0f, 45.0f, 0.01f), 0.0f, T::gainDb, 0.1, "dB"),
        number (outputGain, "Output", general, linear (-30.0f, 30.0f, 0.01f), 0.0f, T::gainDb, 0.1, "dB"),

        number (releaseMs, "Release", compressor, releaseTravel, 100.0f, T::milliseconds, 1.0, "ms"),
        number (threshold, "Threshold", compressor, linear (-40.0f, 0.0f, 0.01f), -18.0f, T::gainDb, 0.1, "dB"),
        toggle (kneeHard, "Soft Knee", compressor, false),
        toggle (detectorPeak, "Detector", compressor, true),
        toggle (autoRelease, "Auto Release Mode", compressor, false),

        toggle (autoGainOn, "Auto Gain", advanced, false),
        toggle (dualMono, "Dual Mono", advanced, false),
        number (mix, "Global Mix", advanced, linear (0.0f, 1.0f, 0.001f), 1.0f, T::percent, 0.01, ""),
        number (outputHpf, "Output HPF", advanced, hpfTravel, 0.0f, T::outputHpf, 1.0, "Hz"),
        number (outputLpf, "Output LPF", advanced, lpfTravel, 20001.0f, T::outputLpf, 1.0, "Hz"),
        choice (mode, "Compressor Type", advanced, compressorTypes, 0),
        choice (safeMode, "Limiter Mode", advanced, limiterModes, 1),
        number (scHpf, "Sidechain HPF", advanced, linear (0.0f, 241.0f, 1.0f), 0.0f, T::scHpfSteps, 1.0, ""),

        number (depth, "Depth", character, linear (-24.0f, 24.0f, 0.01f), 0.0f, T::twoDecimals, 0.0, "dB"),
        number (tilt, "Tone", character, linear (-12.0f, 12.0f, 0.01f), 0.0f, T::twoDecimals, 0.0, "dB"),
        number (clarity, "Clarity", character, linear (-12.0f, 12.0f, 0.01f), 0.0f, T::twoDecimals, 0.0, "dB"),
        number (drive, "Drive", character, linear (0.0f, 1.0f, 0.001f), 0.0f, T::percent, 0.01, ""),
        number (detail, "Detail", character, linear (0.0f, 10.0f, 0.01f), 0.0f, T::detailSpan, 0.01, ""),
        toggle (trafoOn, "Transformer", character, true),
    } };
}();

/** The position of an id in the table, or the table's size for an id that is not one of ours. */
constexpr std::size_t parameterIndex (std::string_view id) noexcept
{
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        if (id == parameterTable[i].id)
            return i;
    return parameterTable.size();
}

/** The row of an id, or nullptr for an id that is not one of ours. */
constexpr const ParameterSpec* findParameter (std::string_view id) noexcept
{
    const auto index = parameterIndex (id);
    return index < parameterTable.size() ? &parameterTable[index] : nullptr;
}

/** The default of an id, or 0 for an id that is not one of ours. */
constexpr float defaultValueOf (std::string_view id) noexcept
{
    const auto index = parameterIndex (id);
    return index < parameterTable.size() ? parameterTable[index].defaultValue : 0.0f;
}

/** A default the compiler works out, for initialisers on the audio thread's path:
    `defaultAt<parameterIndex (ParamIds::threshold)>`; an id that is not in the table does not compile. */
template <std::size_t index> inline constexpr float defaultAt = parameterTable[index].defaultValue;

namespace ParamIds
{
/** Every parameter, in the order hosts list them. */
inline constexpr auto all = [] {
    std::array<const char*, parameterTable.size()> ids {};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterTable[i].id;
    return ids;
}();
} // namespace ParamIds
