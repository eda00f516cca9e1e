#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

/** The output high-pass and low-pass filters with their cut-off ramps and on/off fades; audio thread. */
class OutputFilters
{
public:
    OutputFilters() = default;

    void prepare (double newSampleRate, int maximumBlockSize); // sizes the filters: not on the audio thread

    /** Jumps to the settings (raw outputHpf and outputLpf values); the filters keep their state. */
    void snap (float hpfValue, float lpfValue) noexcept;
    /** Clears the filters and retunes them to the current cut-offs. */
    void resetFilters() noexcept;
    /** Once per block: a filter switched off keeps its last cut-off while it fades out. */
    void setBlockTarget (float hpfValue, float lpfValue) noexcept;

    /** Once per sample, before the channel loop: one set of ramps for both channels. */
    void advance() noexcept
    {
        highPassOn = hpfOnSmooth.getNextValue();
        lowPassOn = lpfOnSmooth.getNextValue();
        const auto hz = hpfHzSmooth.isSmoothing() ? hpfHzSmooth.getNextValue() : hpfHzSmooth.getCurrentValue();
        const auto lz = lpfHzSmooth.isSmoothing() ? lpfHzSmooth.getNextValue() : lpfHzSmooth.getCurrentValue();
        setCutoffs (hz, lz, false);
    }

    float processSample (int channel, float x) noexcept
    {
        const auto c = (size_t) channel;
        x += (highPass[c].processSample (0, x) - x) * highPassOn;
        return x + (lowPass[c].processSample (0, x) - x) * lowPassOn;
    }

    /** Retunes the four filters unless both cut-offs moved by 0.05 Hz or less (or force). */
    void setCutoffs (float highPassHz, float lowPassHz, bool force) noexcept;

    float getHighPassCutoff() const noexcept { return lastHpfCutoff; }
    float getLowPassCutoff() const noexcept { return lastLpfCutoff; }

private:
    double sampleRate = 0.0;
    juce::SmoothedValue<float> hpfHzSmooth, lpfHzSmooth, hpfOnSmooth, lpfOnSmooth;
    std::array<juce::dsp::StateVariableTPTFilter<float>, 2> highPass, lowPass; // left, right, one channel each
    float lastHpfCutoff = std::numeric_limits<float>::quiet_NaN();
    float lastLpfCutoff = std::numeric_limits<float>::quiet_NaN();
    float highPassOn = 0.0f, lowPassOn = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputFilters)
};
