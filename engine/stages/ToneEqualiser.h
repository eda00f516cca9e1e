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

    bool isCrossfading() const noexcept { return bankFade.isSmoothing(); }

private:
    using Bank = std::array<std::array<Biquad, 2>, 4>; // stages 0..3, each left and right
    using Design = std::array<juce::IIRCoefficients, 4>;

    Design makeDesign (float tiltDb, float clarityDb, float depthDb) const noexcept;
    static void writeBank (Bank& bank, const Design& design) noexcept;
    void designBank (float tiltDb, float clarityDb, float depthDb) noexcept;

    static float runBank (Bank& bank, int channel, float y) noexcept
    {
        // depth, the two halves of the tilt, then clarity
        const auto c = (size_t) channel;
        y = bank[1][c].processSample (y);
        y = bank[2][c].processSample (y);
        y = bank[3][c].processSample (y);
        return bank[0][c].processSample (y);
    }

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
