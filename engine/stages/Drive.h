#pragma once

#include "engine/stages/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The drive saturator with its 60 Hz low-end emphasis, after the transformer's waveshaper; audio thread. */
class Drive
{
public:
    Drive() = default; // needed: the leak-detector macro's deleted copy constructor hides the implicit one

    void prepare (double sampleRate) noexcept; // ramp length, 60 Hz design, reset()
    void reset() noexcept;                     // filter state only
    void snap (float drive) noexcept { smoother.setCurrentAndTargetValue (drive); }
    void setBlockTarget (float drive) noexcept { smoother.setTargetValue (drive); }
    void setTypeWeights (float driveAmountWeight, float filterBlendWeight) noexcept;

    /** Once per output sample, before the channel loop: one ramp for both channels. */
    void advance() noexcept
    {
        const auto resting = ! smoother.isSmoothing() && smoother.getCurrentValue() <= restLevel;
        d = resting ? 0.0f : smoother.getNextValue();
        if (d > restLevel && d != curveForDrive) // the curve only changes while the drive ramps
            updateCurve();
    }

    /** The drive value of this sample, 0 while it rests. */
    float getValue() const noexcept { return d; }
    bool isActive() const noexcept { return d > restLevel; }
    bool isSteady() const noexcept { return ! smoother.isSmoothing(); }

    /** drift is the drive pre-gain drift factor of the channel. */
    float processSample (int channel, float x, float drift) noexcept
    {
        const auto channelPre = pre * drift;
        const auto y = saturate (x, channelPre);
        const auto made = (x + (y - x) * amount) * makeup;
        const auto q = postFilter.processSample (channel, made);
        return made + (q - made) * blend;
    }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as processSample on each. */
    __m128 processStereo (__m128 x, __m128 drift) noexcept
    {
        auto run = begin (drift);
        const auto y = run.process (x);
        end (run);
        return y;
    }

    /** The stage for a run of samples whose drive holds still, filter state in locals (see StereoBiquad::Run);
        drift is the pre-gain drift factor of each channel. */
    struct Run
    {
        StereoBiquad::Run filter;
        __m128 channelPre, preFloor, amount, makeup, blend;

        __m128 process (__m128 x) noexcept { return emphasise (saturate (x)); }

        /** The saturator with its amount and makeup: no state, so any four samples at once (a lane's pre-gain
            belongs to its channel). */
        __m128 saturate (__m128 x) const noexcept
        {
            const auto u = _mm_mul_ps (channelPre, x);
            const auto u2 = _mm_mul_ps (u, u);
            const auto y =
                _mm_div_ps (_mm_div_ps (_mm_mul_ps (u, _mm_add_ps (u2, _mm_set1_ps (50.0f))),
                                        _mm_add_ps (_mm_mul_ps (_mm_set1_ps (16.0f), u2), _mm_set1_ps (50.0f))),
                            preFloor);
            return _mm_mul_ps (_mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (y, x), amount)), makeup);
        }

        /** The 60 Hz emphasis blended in, on the saturator's output of one stereo sample. */
        __m128 emphasise (__m128 made) noexcept
        {
            const auto q = filter.process (made);
            return _mm_add_ps (made, _mm_mul_ps (_mm_sub_ps (q, made), blend));
        }

        /** The same stage for four samples of one channel: its pre-gain in every lane. */
        Run forChannel (int channel) const noexcept
        {
            auto run = *this;
            run.channelPre = _mm_set1_ps (lane (channelPre, channel));
            run.preFloor = _mm_set1_ps (lane (preFloor, channel));
            return run;
        }

    private:
        static float lane (__m128 v, int channel) noexcept
        {
            return channel == 0 ? StereoLanes::left (v) : StereoLanes::right (v);
        }
    };

    Run begin (__m128 drift) const noexcept
    {
        const auto channelPre = _mm_mul_ps (_mm_set1_ps (pre), drift);
        return { postFilter.begin(),   channelPre,           _mm_add_ps (channelPre, _mm_set1_ps (1.0e-9f)),
                 _mm_set1_ps (amount), _mm_set1_ps (makeup), _mm_set1_ps (blend) };
    }

    void end (const Run& run) noexcept { postFilter.end (run.filter); }
#endif

    /** Unity slope for small signals, slope 1/16 for large ones; pure, so a test can table it. */
    static float saturate (float x, float pre) noexcept
    {
        const auto u = pre * x;
        const auto u2 = u * u;
        return u * (u2 + 50.0f) / (16.0f * u2 + 50.0f) / (pre + 1.0e-9f);
    }

private:
    void updateCurve() noexcept;

    static constexpr double rampSeconds = 0.025; // same ramp as the other tone and gain controls
    static constexpr float restLevel = 1.0e-6f;  // at or below: skip the stage and its drift factors

    juce::SmoothedValue<float> smoother;
    StereoBiquad postFilter; // left and right
    float amountWeight = 1.0f, filterWeight = 1.0f;
    float d = 0.0f, pre = 1.0f, amount = 0.0f, makeup = 1.0f, blend = 0.0f;
    float curveForDrive = -1.0f; // the drive value the cached curve belongs to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drive)
};
