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

void ReleaseStages::start (int channel, float releaseMs, float fraction1, float fraction2) noexcept
{
    const auto c = (size_t) channel;
    const auto p = juce::jlimit (0.05f, 0.6f, fraction1);
    const auto q = juce::jlimit (0.05f, 0.5f, fraction2);
    const auto sum = p + q;
    // the two stages together never take more than 90 % of the release time
    const auto scale = sum > 0.0f ? juce::jlimit (0.1f, 0.9f, sum) / sum : 0.0f;
    const auto lengthOf = [&] (float fraction) {
        const auto ms = std::max (fraction * scale * releaseMs, 1.0f);
        return std::max (1, static_cast<int> (std::lround (ms * sampleRate / 1000.0)));
    };
    stage1Length[c] = lengthOf (p);
    stage2Length[c] = lengthOf (q);
    countdown[c] = stage1Length[c];
    stage[c] = 1;
}

void ReleaseStages::advance (int channel) noexcept
{
    const auto c = (size_t) channel;
    if (stage[c] != 1 && stage[c] != 2)
        return;
    if (--countdown[c] > 0)
        return;
    if (stage[c] == 1)
    {
        stage[c] = 2;
        countdown[c] = stage2Length[c];
    }
    else
    {
        stage[c] = 3;
    }
}

int ReleaseStages::holdSamplesFor (float steadiness) const noexcept
{
    const auto ms = holdMsRange[0] + (holdMsRange[1] - holdMsRange[0]) * juce::jlimit (0.0f, 1.0f, steadiness);
    return static_cast<int> (std::lround (ms * sampleRate / 1000.0));
}

void ReleaseStages::limitHolds (int maxSamples) noexcept
{
    for (auto& h : holdCount)
        h = std::min (h, maxSamples);
}
