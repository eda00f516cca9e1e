#pragma once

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

/** One block's plain parameter values: read once at the start of a block, so nothing below sees an atomic. */
struct BlockParameters
{
    float bypassOn = 0.0f, inputGain = 0.0f, outputGain = 0.0f, releaseMs = 100.0f, threshold = -18.0f, kneeHard = 0.0f,
          detectorPeak = 1.0f, autoRelease = 0.0f, autoGainOn = 0.0f, dualMono = 0.0f, mix = 1.0f, outputHpf = 0.0f,
          outputLpf = 20001.0f, mode = 0.0f, safeMode = 1.0f, scHpf = 0.0f, depth = 0.0f, tilt = 0.0f, clarity = 0.0f,
          drive = 0.0f, detail = 0.0f, trafoOn = 1.0f;

    int compressorType = 0; // mode rounded and clamped to 0..3
    int limiterMode = 1;    // safeMode rounded and clamped to 0..2
    bool isBypassed = false, isAutoReleaseOn = false, isAutoGainOn = false, isDualMono = false;
};
