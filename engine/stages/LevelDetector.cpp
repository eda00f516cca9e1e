/*
 * Designs the per-type emphasis filter and sets the one-pole coefficients of the detector's
 * followers. prepare fixes the peak time at 2 ms, starts the RMS and short-average times at 12 and
 * 3 ms, and clears all follower state. prepareBlock then nudges those two times toward goals taken
 * from the release time.
 */
#include "engine/stages/LevelDetector.h"

#include "engine/stages/dsp/DesignLimits.h"
#include "engine/stages/dsp/OnePole.h"

#include <cmath>

namespace
{
struct Emphasis
{
    double frequencyHz, q, gainDb;
};

// each type hears the upper mids a little louder, which sets how it reacts to vocals and cymbals
constexpr Emphasis emphasisByType[] = {
    { 4500.0, 0.8, 2.0 }, { 3000.0, 0.7, 1.5 }, { 6500.0, 0.6, 1.0 }, { 3800.0, 0.7, 0.25 }
};
} // namespace

void LevelDetector::prepare (double newSampleRate, int compressorType, bool isPeakDetector) noexcept
{
    sampleRate = newSampleRate;
    peakSmooth.reset (sampleRate, peakRampSeconds);
    snap (isPeakDetector);
    peakBlend = peakSmooth.getCurrentValue();
    designEmphasis (compressorType);

    type3TimeMs = 3.0f;
    type3Coeff = OnePole::exactCoefficient (sampleRate, 0.003);
    // The 8 ms and 12 ms coefficients smooth the time constants themselves in prepareBlock, not
    // the signal.
    type3TimeCoeff = OnePole::exactCoefficient (sampleRate, 0.008);
    rmsTimeMs = 12.0f;
    rmsTimeCoeff = rmsCoeff = OnePole::exactCoefficient (sampleRate, 0.012);
    peakCoeff = OnePole::exactCoefficient (sampleRate, 0.002);
    reset();
}

void LevelDetector::reset() noexcept
{
    rmsStage1 = {};
    rmsStage2 = {};
    peakLevel = {};
    type3Level = {};
}

void LevelDetector::designEmphasis (int compressorType) noexcept
{
    const auto& e = emphasisByType[juce::jlimit (0, 3, compressorType)];
    const auto coefficients =
        juce::IIRCoefficients::makePeakFilter (sampleRate,
                                               DesignLimits::limitFrequency (e.frequencyHz, sampleRate),
                                               e.q,
                                               static_cast<float> (std::pow (10.0, e.gainDb / 20.0)));
    emphasis.setCoefficients (coefficients);
    emphasis.reset();
}

void LevelDetector::prepareBlock (float releaseTargetMs, float releaseCurrentMs) noexcept
{
    // For example, a 4 ms release target gives a 2 ms goal. The time glides toward it by one step
    // per block, and the coefficient is recomputed from the glided time.
    const auto type3Goal = juce::jlimit (1.0f, 3.0f, 0.5f * releaseTargetMs);
    type3TimeMs = type3Goal + (type3TimeMs - type3Goal) * type3TimeCoeff;
    type3Coeff = OnePole::exactCoefficient (sampleRate, type3TimeMs / 1000.0);

    // The RMS goal follows the current release instead, at 12 % of it within 3..24 ms, so 100 ms
    // gives 12 ms.
    const auto rmsGoal = juce::jlimit (3.0f, 24.0f, 0.12f * releaseCurrentMs);
    rmsTimeMs = rmsGoal + (rmsTimeMs - rmsGoal) * rmsTimeCoeff;
    rmsCoeff = OnePole::exactCoefficient (sampleRate, rmsTimeMs / 1000.0);
}
