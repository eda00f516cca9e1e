#pragma once

#include "engine/stages/LevelDetector.h"
#include "engine/stages/ReleaseStages.h"
#include "engine/stages/dsp/OnePole.h"
#include "engine/stages/dsp/RunLength.h"
#include "engine/stages/dsp/SimdMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

/** Programme analysis of one unit (left, right or linked): follows the block peaks to tell transients from
    steady programme. */
struct ReleaseAnalyser
{
    float fast = 0.0f, slow = 0.0f, transient = 0.0f;
    float fastCoeff = 0.0f, slowCoeff = 0.0f, upCoeff = 0.0f, downCoeff = 0.0f;
    int holdBlocks = 0;

    void prepare (double sampleRate) noexcept;
    void clear() noexcept;
    void restart (float envelope) noexcept; // after a link change
};

/** Attack, two release speeds and a hold, as one-pole coefficients and samples. */
struct ReleaseTiming
{
    float attackCoeff = 0.0f, fastReleaseCoeff = 0.0f, slowReleaseCoeff = 0.0f;
    int holdSamples = 0;
};

/** The previous block's largest detector levels and lowest compressor gains: left, right, either channel. */
struct AutoReleaseStats
{
    std::array<float, 3> maxLevel {}, minGainDb {};

    void clear() noexcept
    {
        maxLevel = {};
        minGainDb = {};
    }

    void add (const std::array<float, 2>& levels, const std::array<float, 2>& gainsDb, bool isStereo) noexcept;

    /** add for each sample of a stereo run: levels left and right side by side, gains per channel. */
    void addRun (const float* levels, const float* leftGainsDb, const float* rightGainsDb, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            add ({ { levels[2 * i], levels[2 * i + 1] } }, { { leftGainsDb[i], rightGainsDb[i] } }, true);
    }
};

/** Programme-dependent release: per block each unit gets its timing from the previous block, per sample the
    crest factor and the steadiness of the programme bend it, and the release runs in stages. Audio thread,
    except prepare. */
class AutoRelease
{
public:
    AutoRelease() = default;

    static constexpr int leftUnit = 0, rightUnit = 1, linkedUnit = 2;

    /** Which release kind serves a compressor type. */
    static int kindForType (int compressorType) noexcept;

    /** One evaluation of the analysis for a block's peak level and lowest gain; moves the analyser. */
    static ReleaseTiming computeTiming (
        int kind, float peakLevel, float lowestGainDb, double sampleRate, ReleaseAnalyser& analyser) noexcept;

    void prepare (double sampleRate) noexcept;

    /** Once per block, automatic release on: timings from the previous block's statistics, then a fresh start
        for this block's. */
    void prepareBlock (int compressorType) noexcept;

    /** The envelope update of one sample, in place of the fixed release. */
    void processSample (const std::array<LevelDetector::ChannelLevel, 2>& levels,
                        bool isStereo,
                        bool isLinked,
                        float releaseMs,
                        std::array<float, 2>& envelope,
                        ReleaseStages& stages) noexcept;

#if LUMO_STEREO_SSE
    /** processSample for each sample of a steady run of linked stereo samples: levels, rectified signals and
        RMS values left and right side by side, releaseMs each sample's effective release time, envelope each
        sample's envelope out. What does not hang on the envelope runs four samples at a time first, so the three
        pair arrays are read up to numSamples rounded up to a multiple of four (the engine's run buffers hold that). */
    void processLinkedRun (const float* levels,
                           const float* rectified,
                           const float* rms,
                           const float* releaseMs,
                           int numSamples,
                           float* envelope,
                           ReleaseStages& stages,
                           bool isProgrammeTaken = false) noexcept;

    /** The programme averages of a linked run, taken where the level detection's loop has each sample's rectified
        signal, beside the detector's recursion rather than in a loop of their own; processLinkedRun is then told
        they are taken. */
    struct ProgrammeRun
    {
        __m128 programme, coefficients;
        float* averages;

        void process (int i, __m128 rectified) noexcept // left and right in lanes 0 and 1
        {
            const auto twice = _mm_movelh_ps (rectified, rectified);
            programme = _mm_add_ps (twice, _mm_mul_ps (_mm_sub_ps (programme, twice), coefficients));
            _mm_store_ps (averages + 4 * i, programme);
        }
    };

    ProgrammeRun beginProgramme() noexcept
    {
        return { _mm_setr_ps (programmeSlow[0], programmeSlow[1], programmeFast[0], programmeFast[1]),
                 _mm_setr_ps (programmeSlowCoeff, programmeSlowCoeff, programmeFastCoeff, programmeFastCoeff),
                 analysis.programme.data() };
    }

    void endProgramme (const ProgrammeRun& run) noexcept
    {
        alignas (16) float last[4];
        _mm_store_ps (last, run.programme);
        programmeSlow = { { last[0], last[1] } };
        programmeFast = { { last[2], last[3] } };
    }
#endif

    /** Linking or unlinking starts the analysis again from where the envelopes stand. */
    void restart (const std::array<float, 2>& envelope, bool isStereo) noexcept;

    const ReleaseTiming& getTiming (int unit) const noexcept { return releaseTiming[(size_t) unit]; }

    AutoReleaseStats stats;

private:
    struct Bend
    {
        float attack, stage1, late;
    };

    void updateEnvelope (int channel,
                         float level,
                         float& envelope,
                         const Bend& coefficients,
                         int holdSamples,
                         float steadiness,
                         float releaseMs,
                         float floorCoefficient,
                         ReleaseStages& stages) noexcept;

    Bend blend (int unit, float crestAmount, float steadiness) noexcept;

    static constexpr float stageWeightRange[2] = { 0.35f, 0.45f };
    double sampleRate = 44100.0;
    std::array<ReleaseAnalyser, 3> analyser;
    std::array<ReleaseTiming, 3> releaseTiming;
    std::array<float, 9> releaseBlend {};
    float blendSmoothingCoeff = 0.0f;
    std::array<float, 2> programmeSlow {}, programmeFast {};
    float programmeSlowCoeff = 0.0f, programmeFastCoeff = 0.0f;
    float linkedEnvelope = 0.0f;
    OnePole::SixtyDbCoefficientCache floorRelease;

    // per sample of a run, from the programme analysis: what processLinkedRun hands from its first part to the
    // envelope's
    struct RunAnalysis
    {
        alignas (16) std::array<float, 4 * maxRunLength> programme {}; // slow left, slow right, fast left, fast right
        alignas (16) std::array<float, maxRunLength> level {}, fraction1 {}, fraction2 {}, steadiness {};
        alignas (16) std::array<float, maxRunLength> attackTarget {}, fastTarget {}, lateBend {}, earlyBend {};
    } analysis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoRelease)
};

inline void
AutoReleaseStats::add (const std::array<float, 2>& levels, const std::array<float, 2>& gainsDb, bool isStereo) noexcept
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

inline AutoRelease::Bend AutoRelease::blend (int unit, float crestAmount, float steadiness) noexcept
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

inline void AutoRelease::processSample (const std::array<LevelDetector::ChannelLevel, 2>& levels,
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
                        steadiness,
                        releaseMs,
                        floorCoefficient,
                        stages);
    }
    if (! isStereo)
        envelope[1] = envelope[0];
}

inline void AutoRelease::updateEnvelope (int channel,
                                         float level,
                                         float& envelope,
                                         const Bend& coefficients,
                                         int holdSamples,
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
        // only an attack sets the second hold, so only an attack needs its steadiness-dependent limit
        const auto eighth = holdSamples / 8;
        secondHold = eighth < 1 ? 1 : std::min (eighth, stages.holdSamplesFor (steadiness));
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
