#pragma once

#include "engine/stages/LevelDetector.h"
#include "engine/stages/ReleaseStages.h"
#include "engine/stages/dsp/OnePole.h"

#include <juce_core/juce_core.h>

#include <array>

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
                         int secondHoldLimit,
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoRelease)
};
