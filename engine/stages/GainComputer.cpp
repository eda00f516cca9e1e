/*
 * Sets the lengths of the threshold and knee ramps that advance steps once per sample, and moves
 * their targets. prepare ends by snapping both ramps, so the first advance starts at the given
 * values with no glide.
 */
#include "engine/stages/GainComputer.h"

#include <algorithm>
#include <cmath>

void GainComputer::prepare (double sampleRate, float newThresholdDb, bool isSoftKnee) noexcept
{
    thresholdSmooth.reset (sampleRate, thresholdRampSeconds);
    kneeHardnessSmooth.reset (sampleRate, kneeRampSeconds);
    snap (newThresholdDb, isSoftKnee);
}

void GainComputer::snap (float newThresholdDb, bool isSoftKnee) noexcept
{
    thresholdSmooth.setCurrentAndTargetValue (newThresholdDb);
    kneeHardnessSmooth.setCurrentAndTargetValue (kneeTarget (isSoftKnee));
    kneeHardness = kneeHardnessSmooth.getCurrentValue();
}

void GainComputer::setBlockTarget (float newThresholdDb, bool isSoftKnee, int compressorType) noexcept
{
    thresholdSmooth.setTargetValue (newThresholdDb);
    kneeHardnessSmooth.setTargetValue (kneeTarget (isSoftKnee));
    // The type is clamped to 0..3 before it indexes the ratio table, and only type 1 lowers the
    // threshold, by 2 dB.
    type = juce::jlimit (0, 3, compressorType);
    typeOffsetDb = type == 1 ? -2.0f : 0.0f;
}
