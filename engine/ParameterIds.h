#pragma once

#include <array>

/** The string ids of the 22 host parameters; they are also the keys of every saved state and preset file. */
namespace ParamIds
{
inline constexpr const char* bypassOn = "bypassOn";
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* releaseMs = "releaseMs";
inline constexpr const char* threshold = "threshold";
inline constexpr const char* kneeHard = "kneeHard";
inline constexpr const char* detectorPeak = "detectorPeak";
inline constexpr const char* autoRelease = "autoRelease";
inline constexpr const char* autoGainOn = "autoGainOn";
inline constexpr const char* dualMono = "dualMono";
inline constexpr const char* mix = "mix";
inline constexpr const char* outputHpf = "outputHpf";
inline constexpr const char* outputLpf = "outputLpf";
inline constexpr const char* mode = "mode";
inline constexpr const char* safeMode = "safeMode";
inline constexpr const char* scHpf = "scHpf";
inline constexpr const char* depth = "depth";
inline constexpr const char* tilt = "tilt";
inline constexpr const char* clarity = "clarity";
inline constexpr const char* drive = "drive";
inline constexpr const char* detail = "detail";
inline constexpr const char* trafoOn = "trafoOn";

/** The parameters that belong to an A/B slot (all but the bypass), in the order base snapshots use. */
inline constexpr std::array<const char*, 21> tracked {
    inputGain, outputGain, threshold, releaseMs, clarity, detail, tilt, depth, mix, outputHpf, outputLpf,
    scHpf, drive, safeMode, autoRelease, trafoOn, dualMono, autoGainOn, detectorPeak, kneeHard, mode
};
} // namespace ParamIds
