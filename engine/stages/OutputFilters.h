#pragma once

#include "engine/stages/dsp/StateVariableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

/** The output high-pass and low-pass filters with their cut-off ramps and on/off fades; audio thread. */
class OutputFilters
{
public:
    OutputFilters() = default;

    void prepare (double newSampleRate) noexcept; // ramp lengths

    /** Jumps to the settings (raw outputHpf and outputLpf values); the filters keep their state. */
    void snap (float hpfValue, float lpfValue) noexcept;
    /** Clears the filters and retunes them to the current cut-offs. */
    void resetFilters() noexcept;
    /** Once per block: a filter switched off keeps its last cut-off while it fades out. */
    void setBlockTarget (float hpfValue, float lpfValue) noexcept;

    /** Once per sample, before the channel loop: one set of ramps for both channels. */
    void advance() noexcept
    {
        highPassOn = hpfOnSmooth.getNextValue();
        lowPassOn = lpfOnSmooth.getNextValue();
        isHighPassIdle = isIdle (hpfOnSmooth);
        isLowPassIdle = isIdle (lpfOnSmooth);
        // the cut-offs only need a look while one of them ramps, or right after a reset
        if (hpfHzSmooth.isSmoothing() || lpfHzSmooth.isSmoothing() || needsRetune)
        {
            const auto hz = hpfHzSmooth.isSmoothing() ? hpfHzSmooth.getNextValue() : hpfHzSmooth.getCurrentValue();
            const auto lz = lpfHzSmooth.isSmoothing() ? lpfHzSmooth.getNextValue() : lpfHzSmooth.getCurrentValue();
            setCutoffs (hz, lz, false);
            needsRetune = hpfHzSmooth.isSmoothing() || lpfHzSmooth.isSmoothing();
        }
    }

    /** Nothing ramps, fades or waits for a retune: one advance serves a whole block. */
    bool isSteady() const noexcept
    {
        return ! (hpfOnSmooth.isSmoothing() || lpfOnSmooth.isSmoothing() || hpfHzSmooth.isSmoothing()
                  || lpfHzSmooth.isSmoothing() || needsRetune);
    }

    float processSample (int channel, float x) noexcept
    {
        if (! isHighPassIdle)
            x += (highPass.processSample (channel, x) - x) * highPassOn;
        return isLowPassIdle ? x : x + (lowPass.processSample (channel, x) - x) * lowPassOn;
    }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as processSample on each. */
    __m128 processStereo (__m128 x) noexcept
    {
        if (! isHighPassIdle)
            x = _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (highPass.processStereo (x), x), _mm_set1_ps (highPassOn)));
        return isLowPassIdle
                   ? x
                   : _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (lowPass.processStereo (x), x), _mm_set1_ps (lowPassOn)));
    }

    /** A steady run of stereo samples in place (after advance): processStereo on each. */
    void processRun (float* left, float* right, int numSamples) noexcept
    {
        if (isHighPassIdle && isLowPassIdle)
            return; // both switched off and faded out: the signal passes as it is
        auto high = highPass.begin(), low = lowPass.begin();
        const auto highOn = _mm_set1_ps (highPassOn), lowOn = _mm_set1_ps (lowPassOn);
        for (int i = 0; i < numSamples; ++i)
        {
            auto x = StereoLanes::load (left[i], right[i]);
            if (! isHighPassIdle)
                x = _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (high.process (x).highPass, x), highOn));
            if (! isLowPassIdle)
                x = _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (low.process (x).lowPass, x), lowOn));
            left[i] = StereoLanes::left (x);
            right[i] = StereoLanes::right (x);
        }
        highPass.end (high);
        lowPass.end (low);
    }
#endif

    /** Retunes the four filters unless both cut-offs moved by 0.05 Hz or less (or force). */
    void setCutoffs (float highPassHz, float lowPassHz, bool force) noexcept;

    float getHighPassCutoff() const noexcept { return lastHpfCutoff; }
    float getLowPassCutoff() const noexcept { return lastLpfCutoff; }

private:
    static bool isIdle (const juce::SmoothedValue<float>& onSmooth) noexcept
    {
        return ! onSmooth.isSmoothing() && onSmooth.getCurrentValue() == 0.0f;
    }

    double sampleRate = 0.0;
    juce::SmoothedValue<float> hpfHzSmooth, lpfHzSmooth, hpfOnSmooth, lpfOnSmooth;
    // each for left and right; a filter switched off keeps running, so it fades out (and back in) from a live state
    StateVariableFilter highPass { StateVariableFilter::Type::highPass },
        lowPass { StateVariableFilter::Type::lowPass };
    float lastHpfCutoff = std::numeric_limits<float>::quiet_NaN();
    float lastLpfCutoff = std::numeric_limits<float>::quiet_NaN();
    float highPassOn = 0.0f, lowPassOn = 0.0f;
    // Switched off and faded out, a filter costs nothing: it stands still until it is switched on again, and then
    // fades in from silence, as if the programme had only just begun.
    bool isHighPassIdle = false, isLowPassIdle = false;
    bool needsRetune = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputFilters)
};
