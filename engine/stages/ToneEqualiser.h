#pragma once

#include "engine/stages/dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

/** Depth (low shelf), Tone (tilt) and Clarity (high shelf) after the compressor. Two complete banks: a change is
    designed into the idle bank and crossfaded in over 25 ms instead of ramping coefficients. Audio thread. */
class ToneEqualiser
{
public:
    ToneEqualiser() = default;

    void prepare (double newSampleRate) noexcept; // ramp lengths; call resetBanks afterwards

    /** Both banks alike, no crossfade running. */
    void resetBanks (float tiltDb, float clarityDb, float depthDb) noexcept;

    /** Once per block with the raw settings: starts a crossfade, or queues the change behind the running one. */
    void update (float tiltDb, float clarityDb, float depthDb) noexcept;

    /** The smoothed settings, which only the automatic gain reads; the banks use the raw values. */
    void snapSettings (float tiltDb, float clarityDb, float depthDb) noexcept;
    void setSettingTargets (float tiltDb, float clarityDb, float depthDb) noexcept;
    void advanceSettings (int numSamples) noexcept;
    float getSmoothedTilt() const noexcept { return tiltSmooth.getCurrentValue(); }
    float getSmoothedClarity() const noexcept { return claritySmooth.getCurrentValue(); }
    float getSmoothedDepth() const noexcept { return depthSmooth.getCurrentValue(); }

    /** Once per sample, before the channel loop: one crossfade for both channels. */
    void advance() noexcept
    {
        isFading = bankFade.isSmoothing();
        if (isFading)
            fade = bankFade.getNextValue();
        else
            fade = bankFade.getCurrentValue();
    }

    float processSample (int channel, float y) noexcept
    {
        if (isFading)
            return (1.0f - fade) * runBank (bankA, channel, y) + fade * runBank (bankB, channel, y);
        return runBank (fade < 0.5f ? bankA : bankB, channel, y);
    }

    /** Both channels of a stereo sample at once: the same values as processSample on each. */
    void processStereo (float& left, float& right) noexcept
    {
#if LUMO_STEREO_SSE
        const auto y = StereoLanes::load (left, right);
        __m128 out;
        if (isFading)
            out = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - fade), runBank (bankA, y)),
                              _mm_mul_ps (_mm_set1_ps (fade), runBank (bankB, y)));
        else
            out = runBank (fade < 0.5f ? bankA : bankB, y);
        left = StereoLanes::left (out);
        right = StereoLanes::right (out);
#else
        left = processSample (0, left);
        right = processSample (1, right);
#endif
    }

    bool isCrossfading() const noexcept { return bankFade.isSmoothing(); }

#if LUMO_STEREO_SSE
    /** A run of stereo samples in place while no crossfade runs (after advance): processStereo on each. */
    void processRun (float* left, float* right, int numSamples) noexcept;
#endif

private:
    using Bank = std::array<StereoBiquad, 4>; // stages 0..3, each left and right
    using Design = std::array<juce::IIRCoefficients, 4>;

    Design makeDesign (float tiltDb, float clarityDb, float depthDb) const noexcept;
    static void writeBank (Bank& bank, const Design& design) noexcept;
    void designBank (float tiltDb, float clarityDb, float depthDb) noexcept;

    static bool passesUnchanged (const Bank& bank) noexcept;
#if LUMO_STEREO_SSE
    static bool isConstant (const float* samples, int numSamples) noexcept;
    static std::array<float, 16> statesOf (const Bank& bank) noexcept; // left and right of each band's two
#endif

    static float runBank (Bank& bank, int channel, float y) noexcept
    {
        // depth, the two halves of the tilt, then clarity
        y = bank[1].processSample (channel, y);
        y = bank[2].processSample (channel, y);
        y = bank[3].processSample (channel, y);
        return bank[0].processSample (channel, y);
    }

#if LUMO_STEREO_SSE
    static __m128 runBank (Bank& bank, __m128 y) noexcept
    {
        y = bank[1].processStereo (y);
        y = bank[2].processStereo (y);
        y = bank[3].processStereo (y);
        return bank[0].processStereo (y);
    }
#endif

    static constexpr double rampSeconds = 0.025;

    double sampleRate = 44100.0;
    Bank bankA, bankB;
    juce::SmoothedValue<float> bankFade; // 0 = bank A, 1 = bank B
    bool isBankAActive = true;           // the next design goes into bank B
    bool isPending = false;
    std::array<float, 3> pendingTone {};
    std::array<float, 3> lastTone { std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::quiet_NaN() };
    juce::SmoothedValue<float> depthSmooth, tiltSmooth, claritySmooth;
    bool isFading = false;
    float fade = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneEqualiser)
};
