#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

/** The release runs in up to three stages whose lengths are fractions of the release time, with two hold
    counters in front; this keeps that bookkeeping per channel. Audio thread, except prepare. */
class ReleaseStages
{
public:
    ReleaseStages() = default;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Enters stage 1 with stage lengths from the release time and the two fractions. */
    void start (int channel, float releaseMs, float fraction1, float fraction2) noexcept;

    /** An attack ends any release in progress. */
    void stop (int channel) noexcept
    {
        stage[(size_t) channel] = 0;
        countdown[(size_t) channel] = 0;
    }

    /** One sample of release: stages 1 and 2 count down, stage 3 lasts until the next attack. */
    void advance (int channel) noexcept;

    /** Samples of the second hold for a steadiness of 0..1: 4 ms for jumpy, 8 ms for steady programme. */
    int holdSamplesFor (float steadiness) const noexcept;

    /** Limits both first-hold counters, used when the channels are linked or unlinked. */
    void limitHolds (int maxSamples) noexcept;

    int getStage (int channel) const noexcept { return stage[(size_t) channel]; }
    int getStageLength (int channel, int whichStage) const noexcept
    {
        return whichStage == 1 ? stage1Length[(size_t) channel] : stage2Length[(size_t) channel];
    }

    std::array<float, 2> stage1Fraction { { 0.3f, 0.3f } }, stage2Fraction { { 0.2f, 0.2f } };
    std::array<int, 2> holdCount {}, releaseHoldCount {};

private:
    /** std::lround for the sample counts here, which are never negative, without the library call: an attack
        asks for one every sample. */
    static int roundHalfAway (double samples) noexcept
    {
        const auto whole = static_cast<int> (samples); // truncation is the floor for these
        return samples - whole >= 0.5 ? whole + 1 : whole;
    }

    static constexpr float holdMsRange[2] = { 4.0f, 8.0f };
    double sampleRate = 44100.0;
    std::array<std::uint8_t, 2> stage {};
    std::array<int, 2> countdown {}, stage1Length {}, stage2Length {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleaseStages)
};

inline void ReleaseStages::start (int channel, float releaseMs, float fraction1, float fraction2) noexcept
{
    const auto c = (size_t) channel;
    const auto p = juce::jlimit (0.05f, 0.6f, fraction1);
    const auto q = juce::jlimit (0.05f, 0.5f, fraction2);
    const auto sum = p + q;
    // the two stages together never take more than 90 % of the release time
    const auto scale = sum > 0.0f ? juce::jlimit (0.1f, 0.9f, sum) / sum : 0.0f;
    const auto lengthOf = [&] (float fraction) {
        const auto ms = std::max (fraction * scale * releaseMs, 1.0f);
        return std::max (1, roundHalfAway (ms * sampleRate / 1000.0));
    };
    stage1Length[c] = lengthOf (p);
    stage2Length[c] = lengthOf (q);
    countdown[c] = stage1Length[c];
    stage[c] = 1;
}

inline void ReleaseStages::advance (int channel) noexcept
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

inline int ReleaseStages::holdSamplesFor (float steadiness) const noexcept
{
    const auto ms = holdMsRange[0] + (holdMsRange[1] - holdMsRange[0]) * juce::jlimit (0.0f, 1.0f, steadiness);
    return roundHalfAway (ms * sampleRate / 1000.0);
}
