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

void AutoReleaseStats::add (const std::array<float, 2>& levels,
                            const std::array<float, 2>& gainsDb,
                            bool isStereo) noexcept
{
    const auto rightLevel = isStereo ? levels[1] : levels[0];
    const auto rightGainDb = isStereo ? gainsDb[1] : gainsDb[0];
    maxLevel[0] = std::max (maxLevel[0], levels[0]);
    maxLevel[1] = std::max (maxLevel[1], rightLevel);
    maxLevel[2] = std::max (maxLevel[0], maxLevel[1]);
    minGainDb[0] = std::min (minGainDb[0], gainsDb[0]);
    minGainDb[1] = std::min (minGainDb[1], rightGainDb);
    minGainDb[2] = std::min (minGainDb[0], minGainDb[1]);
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

AutoRelease::Bend AutoRelease::blend (int unit, float crestAmount, float steadiness) noexcept
{
    const auto& timing = releaseTiming[(size_t) unit];
    const float targets[] = { (1.0f - 0.25f * crestAmount) * timing.attackCoeff,
                              (1.0f - 0.4f * crestAmount) * timing.fastReleaseCoeff,
                              timing.slowReleaseCoeff };
    auto* b = releaseBlend.data() + unit * 3;
    for (int i = 0; i < 3; ++i)
        b[i] = targets[i] + (b[i] - targets[i]) * blendSmoothingCoeff;

    // steady programme lets the late stages release more slowly, jumpy programme the first stage faster
    const auto hi = steadiness > 0.6f ? juce::jlimit (0.0f, 1.0f, (steadiness - 0.6f) / 0.4f) * 0.35f * 0.88f : 0.0f;
    const auto lo = steadiness < 0.4f ? juce::jlimit (0.0f, 1.0f, (0.4f - steadiness) / 0.4f) * 0.2f : 0.0f;
    return { b[0], b[1] + (0.001f - b[1]) * lo, b[2] + (1.0f - b[2]) * hi };
}

void AutoRelease::processSample (const std::array<LevelDetector::ChannelLevel, 2>& levels,
                                 bool isStereo,
                                 bool isLinked,
                                 float releaseMs,
                                 std::array<float, 2>& envelope,
                                 ReleaseStages& stages) noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        const auto a = levels[c].rectified;
        programmeSlow[c] = a + (programmeSlow[c] - a) * programmeSlowCoeff;
        programmeFast[c] = a + (programmeFast[c] - a) * programmeFastCoeff;
    }

    const auto floorCoefficient = floorRelease.get (sampleRate, juce::jlimit (10.0f, 1500.0f, releaseMs));
    const auto crestOf = [&] (size_t c) {
        return levels[c].rms <= 1.0e-9f ? 1.0f : juce::jlimit (1.0f, 4.0f, levels[c].rectified / levels[c].rms);
    };
    const auto steadinessOf = [] (float slow, float rise) {
        return slow / (slow + std::max (rise, 1.0e-12f) + 1.0e-20f);
    };

    if (isStereo && isLinked)
    {
        const auto crestAmount = (std::max (crestOf (0), crestOf (1)) - 1.0f) / 3.0f;
        stages.stage1Fraction.fill (juce::jlimit (0.05f, 0.6f, 0.25f + 0.1f * crestAmount));
        stages.stage2Fraction.fill (juce::jlimit (0.05f, 0.5f, 0.1f + 0.25f * crestAmount));
        const auto steadiness =
            steadinessOf (std::max (programmeSlow[0], programmeSlow[1]),
                          std::max (programmeFast[0] - programmeSlow[0], programmeFast[1] - programmeSlow[1]));
        const auto bend = blend (linkedUnit, crestAmount, steadiness);
        updateEnvelope (0,
                        std::max (levels[0].level, levels[1].level),
                        linkedEnvelope,
                        bend,
                        releaseTiming[linkedUnit].holdSamples,
                        stages.holdSamplesFor (steadiness),
                        steadiness,
                        releaseMs,
                        floorCoefficient,
                        stages);
        envelope.fill (linkedEnvelope);
        return;
    }

    const auto numUnits = isStereo ? 2 : 1;
    for (int unit = 0; unit < numUnits; ++unit)
    {
        const auto c = (size_t) unit;
        const auto crestAmount = (crestOf (c) - 1.0f) / 3.0f;
        stages.stage1Fraction[c] = juce::jlimit (0.05f, 0.6f, 0.25f + 0.1f * crestAmount);
        stages.stage2Fraction[c] = juce::jlimit (0.05f, 0.5f, 0.1f + 0.25f * crestAmount);
        const auto steadiness = steadinessOf (programmeSlow[c], programmeFast[c] - programmeSlow[c]);
        const auto bend = blend (unit, crestAmount, steadiness);
        updateEnvelope (unit,
                        levels[c].level,
                        envelope[c],
                        bend,
                        releaseTiming[c].holdSamples,
                        stages.holdSamplesFor (steadiness),
                        steadiness,
                        releaseMs,
                        floorCoefficient,
                        stages);
    }
    if (! isStereo)
        envelope[1] = envelope[0];
}

void AutoRelease::updateEnvelope (int channel,
                                  float level,
                                  float& envelope,
                                  const Bend& coefficients,
                                  int holdSamples,
                                  int secondHoldLimit,
                                  float steadiness,
                                  float releaseMs,
                                  float floorCoefficient,
                                  ReleaseStages& stages) noexcept
{
    const auto c = (size_t) channel;
    auto& hold = stages.holdCount[c];
    auto& secondHold = stages.releaseHoldCount[c];

    if (level > envelope)
    {
        // the bigger the jump, the faster the attack
        envelope =
            level + (envelope - level) * (1.0f - (0.1f + 1.8f * (level - envelope)) * (1.0f - coefficients.attack));
        const auto eighth = holdSamples / 8;
        secondHold = eighth < 1 ? 1 : std::min (eighth, secondHoldLimit);
        hold = holdSamples;
        stages.stop (channel);
        return;
    }

    if (hold > 0)
    {
        --hold;
        return;
    }
    if (secondHold > 0)
    {
        --secondHold;
        return;
    }

    if (stages.getStage (channel) == 0)
        stages.start (channel, releaseMs, stages.stage1Fraction[c], stages.stage2Fraction[c]);

    auto coefficient = coefficients.stage1;
    if (stages.getStage (channel) >= 2)
    {
        const auto w = juce::jlimit (
            0.0f,
            0.999f,
            stageWeightRange[0] + (stageWeightRange[1] - stageWeightRange[0]) * juce::jlimit (0.0f, 1.0f, steadiness));
        const auto lateStep = (1.0f - w) * (1.0f - coefficients.late);
        coefficient = stages.getStage (channel) == 2 ? 1.0f - 0.25f * lateStep : 1.0f - lateStep;
    }
    // never faster than the release time's own 60 dB decay
    envelope = level + (envelope - level) * std::max (floorCoefficient, coefficient);
    stages.advance (channel);
}
