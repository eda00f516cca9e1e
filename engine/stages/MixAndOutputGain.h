#pragma once

#include "engine/stages/dsp/StereoLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

/** Dry/wet mix (scaled by the engine's switch fade) and the output gain with its per-sample ramp; audio thread. */
class MixAndOutputGain
{
public:
    MixAndOutputGain() = default;

    void prepare (double sampleRate, int maximumBlockSize); // sizes the gain ramp: not on the audio thread
    void snap (float mix, float outputGain) noexcept;
    void setBlockTarget (float mix, float outputGain) noexcept;

    /** Before the sample loop: the output gain of each sample while it ramps, one value otherwise. */
    void prepareBlock (int numSamples) noexcept;

    /** Once per sample, before the channel loop. */
    void advance() noexcept { mix = mixSmooth.getNextValue(); }

    /** The mix holds still, so one advance serves a whole block (the output gain has its own per-block ramp). */
    bool isSteady() const noexcept { return ! mixSmooth.isSmoothing(); }

    float process (int sampleIndex, float dry, float wet, float switchFade) const noexcept
    {
        const auto out = dry + (wet - dry) * switchFade * mix;
        return out * (isGainRamping ? outputGainRamp[(size_t) sampleIndex] : blockGain);
    }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as process on each. */
    __m128 processStereo (int sampleIndex, __m128 dry, __m128 wet, float switchFade) const noexcept
    {
        const auto out = _mm_add_ps (
            dry, _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (wet, dry), _mm_set1_ps (switchFade)), _mm_set1_ps (mix)));
        return _mm_mul_ps (out, _mm_set1_ps (isGainRamping ? outputGainRamp[(size_t) sampleIndex] : blockGain));
    }
#endif

#if LUMO_STEREO_SSE
    /** A run of samples in place while the mix holds still (after advance and prepareBlock): process on each,
        four at a time. Returns the largest magnitude of the result. */
    float processRun (const float* dry, float* wet, int numSamples, float switchFade) const noexcept
    {
        const auto fade = _mm_set1_ps (switchFade), mixValue = _mm_set1_ps (mix),
                   constantGain = _mm_set1_ps (blockGain);
        auto largest = _mm_setzero_ps();
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto d = _mm_loadu_ps (dry + i);
            auto out = _mm_add_ps (d, _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (wet + i), d), fade), mixValue));
            out = _mm_mul_ps (out, isGainRamping ? _mm_loadu_ps (outputGainRamp.data() + i) : constantGain);
            _mm_storeu_ps (wet + i, out);
            largest = _mm_max_ps (largest, StereoLanes::abs (out));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, largest);
        auto result = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
        for (; i < numSamples; ++i)
        {
            wet[i] = process (i, dry[i], wet[i], switchFade);
            result = std::max (result, std::abs (wet[i]));
        }
        return result;
    }

#endif

private:
    juce::SmoothedValue<float> mixSmooth;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> outputGainSmooth { 1.0f };
    std::vector<float> outputGainRamp; // sized in prepare, never grown on the audio thread
    bool isGainRamping = false;
    float blockGain = 1.0f, mix = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixAndOutputGain)
};
