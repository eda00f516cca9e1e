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
        return colourFilter[(size_t) channel].processSample (gain * x * drift);
    }

    float getCurrentGain() const noexcept { return gainSmooth.getCurrentValue(); }

private:
    static constexpr double rampSeconds = 0.025;
    double sampleRate = 44100.0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gainSmooth { 1.0f };
    std::array<Biquad, 2> colourFilter; // left, right
    float gain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputColour)
};
