#pragma once

#include "engine/ParameterTable.h"

#include <atomic>

/** A parameter's raw value as bound once from the tree, read lock-free on the audio thread. */
struct RawParameter
{
    const std::atomic<float>* value = nullptr;
    float fallback = 0.0f; // the parameter's default, used when the tree has no such id

    /** A relaxed load: parameter values are independent of each other, so no ordering is needed. */
    float read() const noexcept { return value != nullptr ? value->load (std::memory_order_relaxed) : fallback; }
};

/** The engine's 22 parameter handles, in the order they are bound. */
struct EngineParameterSet
{
    RawParameter bypassOn, inputGain, outputGain, releaseMs, threshold, kneeHard, detectorPeak, autoRelease, autoGainOn,
        dualMono, mix, outputHpf, outputLpf, mode, safeMode, scHpf, depth, tilt, clarity, drive, detail, trafoOn;
};

/** One block's plain parameter values: read once at the start of a block, so nothing below sees an atomic. Until
    then each holds its parameter's default. */
struct BlockParameters
{
    float bypassOn = defaultAt<parameterIndex (ParamIds::bypassOn)>;
    float inputGain = defaultAt<parameterIndex (ParamIds::inputGain)>;
    float outputGain = defaultAt<parameterIndex (ParamIds::outputGain)>;
    float releaseMs = defaultAt<parameterIndex (ParamIds::releaseMs)>;
    float threshold = defaultAt<parameterIndex (ParamIds::threshold)>;
    float kneeHard = defaultAt<parameterIndex (ParamIds::kneeHard)>;
    float detectorPeak = defaultAt<parameterIndex (ParamIds::detectorPeak)>;
    float autoRelease = defaultAt<parameterIndex (ParamIds::autoRelease)>;
    float autoGainOn = defaultAt<parameterIndex (ParamIds::autoGainOn)>;
    float dualMono = defaultAt<parameterIndex (ParamIds::dualMono)>;
    float mix = defaultAt<parameterIndex (ParamIds::mix)>;
    float outputHpf = defaultAt<parameterIndex (ParamIds::outputHpf)>;
    float outputLpf = defaultAt<parameterIndex (ParamIds::outputLpf)>;
    float mode = defaultAt<parameterIndex (ParamIds::mode)>;
    float safeMode = defaultAt<parameterIndex (ParamIds::safeMode)>;
    float scHpf = defaultAt<parameterIndex (ParamIds::scHpf)>;
    float depth = defaultAt<parameterIndex (ParamIds::depth)>;
    float tilt = defaultAt<parameterIndex (ParamIds::tilt)>;
    float clarity = defaultAt<parameterIndex (ParamIds::clarity)>;
    float drive = defaultAt<parameterIndex (ParamIds::drive)>;
    float detail = defaultAt<parameterIndex (ParamIds::detail)>;
    float trafoOn = defaultAt<parameterIndex (ParamIds::trafoOn)>;

    int compressorType = static_cast<int> (mode);  // mode rounded and clamped to 0..3
    int limiterMode = static_cast<int> (safeMode); // safeMode rounded and clamped to 0..2
    bool isBypassed = false, isAutoReleaseOn = false, isAutoGainOn = false, isDualMono = false;
};
