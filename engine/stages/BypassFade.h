#pragma once

#include "engine/stages/dsp/SimdMath.h"
#include "engine/stages/dsp/StereoLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The bypass crossfade: 20 ms from the processed output to the dry input and back; audio thread. */
class BypassFade
{
public:
    BypassFade() = default;

    void prepare (double sampleRate) noexcept { wetActive.reset (sampleRate > 0.0 ? sampleRate : 44100.0, 0.02); }
    void snap (bool isBypassedNow) noexcept
    {
        bypassed = isBypassedNow;
        wetActive.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
    }
    void setBlockTarget (bool isBypassedNow) noexcept
    {
        if (isBypassedNow == bypassed)
            return;
        bypassed = isBypassedNow;
        wetActive.setTargetValue (bypassed ? 0.0f : 1.0f);
    }

    /** Once per sample, before the channel loop. */
    void advance() noexcept { wet = wetActive.getNextValue(); }

    /** No crossfade running: one advance serves a whole block. */
    bool isSteady() const noexcept { return ! wetActive.isSmoothing(); }

    /** Once the fade has ended the output is the dry input exactly. */
    float process (float dry, float processed) const noexcept { return dry + (processed - dry) * wet; }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as process on each. */
    __m128 processStereo (__m128 dry, __m128 processed) const noexcept
    {
        return _mm_add_ps (dry, _mm_mul_ps (_mm_sub_ps (processed, dry), _mm_set1_ps (wet)));
    }
#endif

#if LUMO_STEREO_SSE
    /** process on each sample of a run in place while no crossfade runs (after advance), four at a time, with
        the largest magnitude of the result. */
    float processRun (const float* dry, float* processed, int numSamples) const noexcept
    {
        const auto wetV = _mm_set1_ps (wet);
        auto peak = _mm_setzero_ps();
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto d = _mm_loadu_ps (dry + i);
            const auto p = _mm_loadu_ps (processed + i);
            const auto out = _mm_add_ps (d, _mm_mul_ps (_mm_sub_ps (p, d), wetV));
            _mm_storeu_ps (processed + i, out);
            peak = SimdMath::max (peak, StereoLanes::abs (out));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peak);
        auto result = 0.0f;
        for (const auto lane : lanes)
            result = std::max (result, lane);
        for (; i < numSamples; ++i)
        {
            processed[i] = process (dry[i], processed[i]);
            result = std::max (result, std::abs (processed[i]));
        }
        return result;
    }

#endif

    bool isBypassed() const noexcept { return bypassed; }

private:
    juce::SmoothedValue<float> wetActive;
    bool bypassed = false;
    float wet = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassFade)
};
