#pragma once

#include "engine/FilterValues.h"

#include "engine/stages/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The detector's own high-pass ("Sidechain HPF"): takes low frequencies out of what the detector hears, never
    out of the audio. Audio thread, except prepare. */
class SideChainFilter
{
public:
    SideChainFilter() = default;

    /** The parameter's raw value as the stage reads it: the nearest index, at most 241. */
    static int indexFromRaw (float rawValue) noexcept;

    void prepare (double sampleRate, float rawIndex) noexcept;
    void snap (float rawIndex) noexcept;
    void setBlockTarget (float rawIndex) noexcept;

    /** Once per block before the sample loop: moves the cut-off by the whole block, redesigning only when it
        moved by more than 0.1 Hz. */
    void prepareBlock (int numSamples) noexcept;

    /** Once per sample, before the channel work: the on/off ramp shared by both channels. */
    void advance() noexcept
    {
        const auto resting = ! onSmooth.isSmoothing() && onSmooth.getCurrentValue() <= restLevel;
        amount = resting ? 0.0f : onSmooth.getNextValue();
    }

    /** Both filters run in every sample, on or off, so switching on starts from a settled filter. */
    float processSample (int channel, float x) noexcept
    {
        const auto high = filters.processSample (channel, x);
        return x + (high - x) * amount;
    }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as processSample on each. */
    __m128 processStereo (__m128 x) noexcept
    {
        auto run = begin();
        const auto y = run.process (x);
        end (run);
        return y;
    }

    /** The filter for a run of samples whose on/off ramp holds still, state in locals (see StereoBiquad::Run). */
    struct Run
    {
        StereoBiquad::Run filter;
        __m128 amount;

        __m128 process (__m128 x) noexcept
        {
            return _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (filter.process (x), x), amount));
        }
    };

    Run begin() const noexcept { return { filters.begin(), _mm_set1_ps (amount) }; }
    void end (const Run& run) noexcept { filters.end (run.filter); }
#endif

    bool isRamping() const noexcept { return onSmooth.isSmoothing(); }
    float getDesignedCutoffHz() const noexcept { return lastScHpfCutoff; }

private:
    void design (float cutoffHz) noexcept;
    static float targetHz (int index) noexcept { return index <= 0 ? 10.0f : scHpfIndexToHz (index); }

    static constexpr double rampSeconds = 0.025;
    static constexpr float restLevel = 1.0e-6f;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float> hzSmooth, onSmooth;
    StereoBiquad filters; // left and right
    float lastScHpfCutoff = 10.0f, amount = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideChainFilter)
};
