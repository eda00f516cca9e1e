/*
 * Sets up the input gain ramp and designs the per-type peak filter that colours the input. design
 * reads the sample rate that prepare stored, so a new rate needs prepare before design.
 */
#include "engine/stages/InputColour.h"

#include "engine/stages/dsp/DesignLimits.h"

#include <algorithm>

namespace
{
struct ColourBand
{
    double frequencyHz, q, gainDb;
};

// Types 0 and 1 carry a faint presence or body lift; 2 and 3 are flat.
constexpr std::array<ColourBand, 4> colourBands { {
    { 1500.0, 0.3, 0.53 },
    { 100.0, 0.4, 0.45 },
    { 1000.0, 0.707, 0.0 },
    { 1000.0, 0.707, 0.0 },
} };
} // namespace

void InputColour::prepare (double newSampleRate) noexcept
{
    // A rate of zero or below falls back to 44100 Hz, so the ramp and the filter design always get
    // a usable rate.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    gainSmooth.reset (sampleRate, rampSeconds);
    gain = gainSmooth.getCurrentValue();
}

void InputColour::reset() noexcept { colourFilter.reset(); }

void InputColour::design (int type) noexcept
{
    // Out-of-range types clamp to 0..3. The band's dB gain becomes a linear factor, for example
    // 0.53 dB gives about 1.063.
    const auto& band = colourBands[(size_t) std::clamp (type, 0, 3)];
    const auto coefficients =
        juce::IIRCoefficients::makePeakFilter (sampleRate,
                                               DesignLimits::limitFrequency (band.frequencyHz, sampleRate),
                                               band.q,
                                               std::pow (10.0f, (float) band.gainDb / 20.0f));
    colourFilter.setCoefficients (coefficients);
    colourFilter.reset();
}
