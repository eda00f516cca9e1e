#pragma once

#include "engine/stages/dsp/StereoLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The transformer: an even-harmonic waveshaper before the detector and a soft clip with trim after the
    compressor gain. Audio thread. */
class Transformer
{
public:
    Transformer() = default;

#if LUMO_STEREO_SSE
    /** The waveshaper's polynomial for one bias, its constants taken once, four lanes at a time. */
    struct Shape
    {
        __m128 bias, cubic, polyOfBias;

        static Shape forBias (float p) noexcept
        {
            const auto b = p * polyBias;
            const auto k = p * polyCubic;
            return { _mm_set1_ps (b), _mm_set1_ps (k), _mm_set1_ps (b + polySquare * b * b + k * b * b * b) };
        }

        __m128 process (__m128 x) const noexcept
        {
            const auto v = _mm_add_ps (x, bias);
            const auto square = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (polySquare), v), v);
            const auto cube = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (cubic, v), v), v);
            const auto shaped = _mm_sub_ps (_mm_add_ps (_mm_add_ps (v, square), cube), polyOfBias);
            const auto limit = _mm_add_ps (StereoLanes::abs (x), _mm_set1_ps (1.0e-6f));
            return StereoLanes::limit (_mm_xor_ps (limit, _mm_set1_ps (-0.0f)), limit, shaped);
        }
    };
#endif

    void prepare (double sampleRate) noexcept; // ramp length
    void snap (bool isOn) noexcept { smoother.setCurrentAndTargetValue (isOn ? 1.0f : 0.0f); }
    void setBlockTarget (bool isOn) noexcept { smoother.setTargetValue (isOn ? 1.0f : 0.0f); }
    void setTypeWeights (float shapeMix, float outputWeight) noexcept;

    /** Once per sample, after the drive stage's advance (its amount sets the bias and the clip depth). */
    void advance (float drive) noexcept
    {
        const auto resting = ! smoother.isSmoothing() && smoother.getCurrentValue() <= restLevel;
        amount = resting ? 0.0f : smoother.getNextValue();
        shapeBias = 0.5f + 0.5f * drive;
        // the trim needs two powers; they only change while the switch or the drive ramps, or the type changes
        if (amount > restLevel && (amount != trimForAmount || drive != trimForDrive || outputWeight != trimForWeight))
            updateOutputStage (drive);
    }

    bool isActive() const noexcept { return amount > restLevel; }
    bool isSteady() const noexcept { return ! smoother.isSmoothing(); }

    /** Before the detector; drift is the transformer pre-gain drift factor of the channel. */
    float processInput (float x, float drift) const noexcept
    {
        const auto s = transformerShape (x * drift, shapeBias);
        return x + shapeMix * amount * (s - x);
    }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as processInput on each. */
    __m128 processInputStereo (__m128 x, __m128 drift) const noexcept { return beginInput (drift).process (x); }

    /** The input stage with its constants taken once, for a run of samples whose amount and drive hold still. */
    struct InputRun
    {
        Shape shape;
        __m128 mix, drift;

        forcedinline __m128 process (__m128 x) const noexcept // a pass's loop keeps its constants in registers
        {
            const auto s = shape.process (_mm_mul_ps (x, drift));
            return _mm_add_ps (x, _mm_mul_ps (mix, _mm_sub_ps (s, x)));
        }
    };

    InputRun beginInput (__m128 drift) const noexcept
    {
        return { Shape::forBias (shapeBias), _mm_set1_ps (shapeMix * amount), drift };
    }

    /** The input stage for four samples of one channel: that channel's drift factor in every lane. */
    InputRun beginInputForChannel (float drift) const noexcept { return beginInput (_mm_set1_ps (drift)); }
#endif

    /** After the compressor and Detail gains. */
    float processOutput (float y) const noexcept
    {
        const auto biased = y + 0.005f;
        const auto clipped = biased / (std::abs (biased) + 1.0f) - 0.004975124f; // 0.005 / 1.005 keeps 0 at 0
        return (y + (clipped - y) * clipDepth * amount) * trim;
    }

#if LUMO_STEREO_SSE
    /** processOutput on four samples at once, to the bit. */
    __m128 processOutputLanes (__m128 y) const noexcept
    {
        const auto biased = _mm_add_ps (y, _mm_set1_ps (0.005f));
        const auto clipped =
            _mm_sub_ps (_mm_div_ps (biased, _mm_add_ps (StereoLanes::abs (biased), _mm_set1_ps (1.0f))),
                        _mm_set1_ps (0.004975124f));
        const auto clip =
            _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (clipped, y), _mm_set1_ps (clipDepth)), _mm_set1_ps (amount));
        return _mm_mul_ps (_mm_add_ps (y, clip), _mm_set1_ps (trim));
    }
#endif

    /** Waveshaper with a small bias, so it adds mostly even harmonics; never larger than its input. */
    static float transformerShape (float x, float p) noexcept
    {
        const auto b = p * polyBias;
        const auto k = p * polyCubic;
        const auto poly = [k] (float v) { return v + polySquare * v * v + k * v * v * v; };
        const auto limit = std::abs (x) + 1.0e-6f;
        return juce::jlimit (-limit, limit, poly (x + b) - poly (b));
    }

#if LUMO_STEREO_SSE
    /** transformerShape on both lanes, operation for operation. */
    static __m128 transformerShapeStereo (__m128 x, float p) noexcept { return Shape::forBias (p).process (x); }
#endif

    float getAmount() const noexcept { return amount; }

private:
    void updateOutputStage (float drive) noexcept;

    static constexpr double rampSeconds = 0.012;
    static constexpr float restLevel = 1.0e-6f;
    static constexpr float polyBias = 0.01f, polySquare = -0.02f, polyCubic = 0.0075f;

    juce::SmoothedValue<float> smoother;
    float shapeMix = 1.0f, outputWeight = 1.0f;
    float amount = 0.0f, shapeBias = 0.5f, clipDepth = 0.0f, trim = 1.0f;
    float trimForAmount = -1.0f, trimForDrive = -1.0f, trimForWeight = -1.0f; // arguments of the cached trim

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transformer)
};
