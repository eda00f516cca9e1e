#pragma once

#include "engine/stages/dsp/StereoLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** The output limiter: Off, Safe (0.15 s release) or Aggro (10 ms release), with a hard clip just above the
    ceiling. Mode changes ramp the amount and the release over 23 ms. Audio thread. */
class Limiter
{
public:
    enum Mode
    {
        off = 0,
        safe = 1,
        aggro = 2
    };

    Limiter() = default;

    void prepare (double newSampleRate, int mode) noexcept; // ramps, constants, gains 1
    void snap (int mode) noexcept;                          // mode, gains 1, no ramps running
    /** Once per block; returns true when the mode changed (the engine then dips the wet signal). */
    bool setBlockMode (int mode) noexcept;

    /** Before the sample loop. */
    void prepareBlock() noexcept
    {
        isReleaseRamping = releaseSmooth.isSmoothing();
        blockRelease = releaseSmooth.getCurrentValue();
    }

    /** Once per sample, before the channel loop; returns whether the limiter runs this sample. */
    bool advance() noexcept
    {
        isRunning = amountSmooth.getCurrentValue() > restLevel || amountSmooth.getTargetValue() > restLevel;
        if (isRunning)
        {
            amount = amountSmooth.getNextValue();
            release = isReleaseRamping ? releaseSmooth.getNextValue() : blockRelease;
        }
        else
        {
            amountSmooth.getNextValue();
            if (isReleaseRamping)
                releaseSmooth.getNextValue();
            gain = { 1.0f, 1.0f };
        }
        return isRunning;
    }

    /** Neither the amount nor the release ramps: one advance serves a whole block. */
    bool isSteady() const noexcept { return ! amountSmooth.isSmoothing() && ! isReleaseRamping; }

    float processSample (int channel, float x) noexcept
    {
        if (! isRunning)
            return x;
        auto& g = gain[(size_t) channel];
        const auto magnitude = std::abs (x);
        const auto allowed = magnitude > ceiling ? ceiling / magnitude : 1.0f;
        g = g > allowed ? allowed : (1.0f - release) * allowed + release * g; // instant attack, smooth recovery
        const auto y = juce::jlimit (-clip, clip, g * x);
        return x + (y - x) * amount;
    }

#if LUMO_STEREO_SSE
    /** Both channels at once (left in lane 0, right in lane 1): the same values as processSample on each. */
    __m128 processStereo (__m128 x) noexcept
    {
        if (! isRunning)
            return x;
        const auto one = _mm_set1_ps (1.0f), ceilingV = _mm_set1_ps (ceiling), clipV = _mm_set1_ps (clip);
        const auto magnitude = StereoLanes::abs (x);
        const auto isOver = _mm_cmpgt_ps (magnitude, ceilingV);
        // only a lane over the ceiling is divided, as in processSample, so a silent lane never divides by zero
        const auto allowed =
            StereoLanes::select (isOver, _mm_div_ps (ceilingV, StereoLanes::select (isOver, magnitude, one)), one);
        auto g = StereoLanes::load (gain[0], gain[1]);
        const auto recovered =
            _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - release), allowed), _mm_mul_ps (_mm_set1_ps (release), g));
        g = StereoLanes::select (_mm_cmpgt_ps (g, allowed), allowed, recovered);
        gain = { { StereoLanes::left (g), StereoLanes::right (g) } };
        const auto y = StereoLanes::limit (_mm_xor_ps (clipV, _mm_set1_ps (-0.0f)), clipV, _mm_mul_ps (g, x));
        return _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (y, x), _mm_set1_ps (amount)));
    }
#endif

#if LUMO_STEREO_SSE
    /** processStereo on each sample of a stereo run in place while the limiter is steady (after advance), state
        in locals. largestMagnitude: the run's largest sample magnitude. */
    void processRun (float* left, float* right, int numSamples, float largestMagnitude) noexcept
    {
        if (! isRunning)
            return;
        if (gain[0] == 1.0f && gain[1] == 1.0f && largestMagnitude <= ceiling)
        {
            // Nothing to limit: each sample's allowed gain is 1, the gain recovers to exactly 1 again ((1 - r) + r
            // with the release coefficient r above 0.5), and the clip passes the sample. Only a zero comes out as
            // +0 whatever its sign, which adding +0 gives.
            for (auto* channel : { left, right })
                addZero (channel, numSamples);
            return;
        }
        const auto one = _mm_set1_ps (1.0f), ceilingV = _mm_set1_ps (ceiling), clipV = _mm_set1_ps (clip);
        const auto negativeClip = _mm_xor_ps (clipV, _mm_set1_ps (-0.0f));
        const auto recovery = _mm_set1_ps (1.0f - release), held = _mm_set1_ps (release),
                   amountV = _mm_set1_ps (amount);
        auto g = StereoLanes::load (gain[0], gain[1]);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = StereoLanes::load (left[i], right[i]);
            const auto magnitude = StereoLanes::abs (x);
            const auto isOver = _mm_cmpgt_ps (magnitude, ceilingV);
            const auto allowed =
                StereoLanes::select (isOver, _mm_div_ps (ceilingV, StereoLanes::select (isOver, magnitude, one)), one);
            const auto recovered = _mm_add_ps (_mm_mul_ps (recovery, allowed), _mm_mul_ps (held, g));
            g = StereoLanes::select (_mm_cmpgt_ps (g, allowed), allowed, recovered);
            const auto y = StereoLanes::limit (negativeClip, clipV, _mm_mul_ps (g, x));
            const auto out = _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (y, x), amountV));
            left[i] = StereoLanes::left (out);
            right[i] = StereoLanes::right (out);
        }
        gain = { { StereoLanes::left (g), StereoLanes::right (g) } };
    }

#endif

    /** After the sample loop. */
    void finishBlock (int numSamples) noexcept
    {
        if (! isReleaseRamping)
            releaseSmooth.skip (numSamples);
    }

    int getMode() const noexcept { return mode; }
    float getGain (int channel) const noexcept { return gain[(size_t) channel]; }

    static constexpr float ceiling = 0.99884939f; // 10^-0.0005, -0.01 dBFS
    static constexpr float clip = 0.99965466f;    // 10^-0.00015, -0.003 dBFS

private:
    void setMode (int newMode) noexcept;

#if LUMO_STEREO_SSE
    static void addZero (float* samples, int numSamples) noexcept
    {
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
            _mm_storeu_ps (samples + i, _mm_add_ps (_mm_loadu_ps (samples + i), _mm_setzero_ps()));
        for (; i < numSamples; ++i)
            samples[i] += 0.0f;
    }

#endif

    static constexpr float restLevel = 1.0e-6f;

    double sampleRate = 44100.0;
    int mode = safe;
    float releaseCoeff = 0.0f;
    juce::SmoothedValue<float> amountSmooth, releaseSmooth;
    std::array<float, 2> gain { 1.0f, 1.0f };
    bool isReleaseRamping = false, isRunning = false;
    float blockRelease = 0.0f, amount = 0.0f, release = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Limiter)
};
