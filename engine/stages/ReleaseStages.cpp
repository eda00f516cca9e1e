/*
 * Keeps the per-channel release stage state, restores the default stage fractions of 0.3 and 0.2,
 * and caps the first-hold counters.
 */
#include "engine/stages/ReleaseStages.h"

#include <algorithm>
#include <cmath>

void ReleaseStages::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void ReleaseStages::reset() noexcept
{
    stage = {};
    countdown = {};
    stage1Length = {};
    stage2Length = {};
    stage1Fraction = { { 0.3f, 0.3f } };
    stage2Fraction = { { 0.2f, 0.2f } };
    holdCount = {};
    releaseHoldCount = {};
}

void ReleaseStages::limitHolds (int maxSamples) noexcept
{
    for (auto& h : holdCount)
        h = std::min (h, maxSamples);
}
