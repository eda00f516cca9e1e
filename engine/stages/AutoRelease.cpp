#include "engine/stages/AutoRelease.h"

#include "engine/stages/dsp/OnePole.h"

#include <algorithm>
#include <cmath>

void ReleaseAnalyser::prepare (double sampleRate) noexcept
{
    fastCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.005 * sampleRate)));
    slowCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.08 * sampleRate)));
    upCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.018 * sampleRate)));
    downCoeff = OnePole::padeExp (static_cast<float> (-1.0 / (0.12 * sampleRate)));
}

void ReleaseAnalyser::clear() noexcept
{
    fast = slow = transient = 0.0f;
    holdBlocks = 0;
}

void ReleaseAnalyser::restart (float envelope) noexcept
{
    fast = slow = envelope;
    transient = 0.0f;
    holdBlocks = 0;
}

int AutoRelease::kindForType (int compressorType) noexcept
{
    constexpr int kinds[] = { 1, 0, 2, 3 };
    return kinds[juce::jlimit (0, 3, compressorType)];
}

ReleaseTiming AutoRelease::computeTiming (
    int kind, float peakLevel, float lowestGainDb, double sampleRate, ReleaseAnalyser& a) noexcept
{
    a.fast = peakLevel + (a.fast - peakLevel) * a.fastCoeff;
    a.slow = peakLevel + (a.slow - peakLevel) * a.slowCoeff;

    auto t = juce::jlimit (0.0f, 1.0f, 6.0f * (a.fast - a.slow));
    if (kind == 0)
    {
        a.transient = t + (a.transient - t) * (t > a.transient ? a.upCoeff : a.downCoeff);
        t = a.transient;
    }
    const auto d = juce::jlimit (0.0f, 1.0f, -lowestGainDb / 12.0f); // full depth at 12 dB of reduction
    const auto o = 1.0f - t;

    float attackMs = 0.0f, fastMs = 0.0f, slowMs = 0.0f, holdMs = 0.0f;
    switch (kind)
    {
        case 0:
        {
            attackMs = 28.0f - 16.0f * t;
            const auto base = (1.0f - d) * (120.0f + 240.0f * o) + d * (650.0f + 1950.0f * o);
            fastMs = std::max (0.18f * base, 25.0f);
            slowMs = std::min (2.6f * base, 5000.0f);
            holdMs = 10.0f + 14.0f * o;
            break;
        }
        case 1:
        {
            attackMs = 10.0f - 6.5f * t;
            const auto base = (1.0f - d) * (260.0f - 100.0f * t) + d * (520.0f + 880.0f * o);
            fastMs = std::max (0.25f * base, 8.0f);
            slowMs = std::min (2.0f * base, 3500.0f);
            holdMs = 3.0f + 6.0f * t;
            break;
        }
        case 2:
        {
            attackMs = 22.0f - 16.0f * t;
            const auto base = ((1.0f - d) * (340.0f - 140.0f * t) + d * (750.0f + 950.0f * o)) * (1.0f + 0.2f * d);
            fastMs = std::max (0.25f * base, 10.0f);
            slowMs = std::min (2.0f * base, 3500.0f);
            holdMs = 4.0f + 10.0f * o;
            break;
        }
        default:
        {
            attackMs = 16.0f - 8.0f * t;
            const auto reduction = juce::jlimit (0.0f, 24.0f, -lowestGainDb);
            const auto base =
                140.0f + juce::jlimit (0.0f, 1.0f, (reduction - 8.0f) / 6.0f) * ((1.0f + 0.55f * d) * 900.0f - 140.0f);
            fastMs = std::max (0.25f * base, 10.0f);
            slowMs = std::min (2.0f * base, 3500.0f);
            // counted in blocks: a rising programme keeps the longer hold for a while
            if (a.fast > a.slow)
                a.holdBlocks = static_cast<int> (std::lround (0.04 * sampleRate));
            else
                a.holdBlocks = std::max (a.holdBlocks - 1, 0);
            holdMs = static_cast<float> (std::lround (6.0f + 10.0f * o)) + (a.holdBlocks > 0 ? 30.0f : 0.0f);
            break;
        }
    }

    ReleaseTiming timing;
    timing.attackCoeff = OnePole::coefficient (sampleRate, attackMs);
    timing.fastReleaseCoeff = OnePole::coefficient (sampleRate, fastMs);
    timing.slowReleaseCoeff = OnePole::coefficient (sampleRate, slowMs);
    timing.holdSamples = std::max (static_cast<int> (std::lround (holdMs * sampleRate / 1000.0)), 0);
    return timing;
}

void AutoRelease::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& a : analyser)
    {
        a.clear();
        a.prepare (sampleRate);
    }
    releaseTiming = {};
    releaseBlend.fill (1.0f);
    blendSmoothingCoeff = OnePole::exactCoefficient (sampleRate, 0.010);
    programmeSlow = {};
    programmeFast = {};
    programmeSlowCoeff = OnePole::exactCoefficient (sampleRate, 0.04);
    programmeFastCoeff = OnePole::exactCoefficient (sampleRate, 0.008);
    linkedEnvelope = 0.0f;
    floorRelease = {};
    stats.clear();
}

void AutoRelease::prepareBlock (int compressorType) noexcept
{
    const auto kind = kindForType (compressorType);
    for (const auto unit : { linkedUnit, leftUnit, rightUnit })
        releaseTiming[(size_t) unit] = computeTiming (
            kind, stats.maxLevel[(size_t) unit], stats.minGainDb[(size_t) unit], sampleRate, analyser[(size_t) unit]);
    stats.clear();
}

void AutoRelease::restart (const std::array<float, 2>& envelope, bool isStereo) noexcept
{
    analyser[leftUnit].restart (envelope[0]);
    analyser[rightUnit].restart (envelope[1]);
    linkedEnvelope = isStereo ? std::max (envelope[0], envelope[1]) : envelope[0];
    analyser[linkedUnit].restart (linkedEnvelope);
    stats.clear();
}
