#pragma once

#include "engine/stages/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Input gain and the per-type input colour peak filter, the first stage of the sample loop; audio thread. */
class InputColour
{
public:
    InputColour() = default;

    void prepare (double newSampleRate) noexcept; // ramp length; the gain keeps its value until snapped
    void reset() noexcept;                        // filter state only
    void design (int type) noexcept;              // per-type colour filter, state cleared
    void snap (float linearGain) noexcept { gainSmooth.setCurrentAndTargetValue (linearGain); }
    void setBlockTarget (float linearGain) noexcept { gainSmooth.setTargetValue (linearGain); }

    /** Once per sample, before the channel loop: one ramp for both channels. */
    void advance() noexcept { gain = gainSmooth.getNextValue(); }

    /** drift is the block's input drift factor for the channel, or 1 while drive rests. */
    float processSample (int channel, float x, float drift) noexcept
    {
        return colourFilter.processSample (channel, gain * x * drift);
    }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as processSample on each. */
    __m128 processStereo (__m128 x, __m128 drift) noexcept
    {
        return colourFilter.processStereo (_mm_mul_ps (_mm_mul_ps (_mm_set1_ps (gain), x), drift));
    }

    /** The stage for a run of samples whose gain holds still, filter state in locals (see StereoBiquad::Run).
        Without drift the factor is exactly 1, and the multiplication by it is left out. */
    struct Run
    {
        StereoBiquad::Run filter;
        __m128 gain;

        __m128 process (__m128 x) noexcept { return filter.process (_mm_mul_ps (gain, x)); }
        __m128 process (__m128 x, __m128 drift) noexcept
        {
            return filter.process (_mm_mul_ps (_mm_mul_ps (gain, x), drift));
        }
    };

    Run begin() const noexcept { return { colourFilter.begin(), _mm_set1_ps (gain) }; }
    void end (const Run& run) noexcept { colourFilter.end (run.filter); }
#endif

    float getCurrentGain() const noexcept { return gainSmooth.getCurrentValue(); }
    bool isSteady() const noexcept { return ! gainSmooth.isSmoothing(); }

private:
    static constexpr double rampSeconds = 0.025;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gainSmooth { 1.0f };
    StereoBiquad colourFilter; // left and right
    float gain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputColour)
};
