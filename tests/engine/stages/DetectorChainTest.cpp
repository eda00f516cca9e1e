/*
 * Tests DetectorChain by calling it sample by sample in one fixed order: setBlockTarget and
 * prepareBlock at each block start, then advance before process on every sample. DetectorRig wraps
 * that loop and records, for each sample, the left envelope in dB, the release stage of both
 * channels and the hold of the left auto-release timing. Timings are then measured afterwards in
 * samples with samplesUntil. The checks cover fixed release and attack speed, the faster release
 * near the threshold, auto-release holds and stages, stereo linking and the delayed switch to dual
 * mono.
 */
#include "engine/stages/DetectorChain.h"

#include "engine/stages/dsp/OnePole.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
// Runs are cut into 512-sample blocks, so the last block of a run may be shorter; the auto-release
// tests put their drop on a block boundary (20 or 40 blocks).
constexpr int blockSize = 512;

/** Feeds a detector block by block as the engine does and records the left envelope in dB. */
struct DetectorRig
{
    // The chain is prepared once; later changes to p reach it only through setBlockTarget at the
    // next block start.
    explicit DetectorRig (const BlockParameters& params) : p (params) { chain.prepare (rate, p); }

    // Returns one dB value per input sample. The signal function gets the absolute sample index,
    // not the index within the block, and both channels get the same value.
    std::vector<float> run (const std::function<float (int)>& signal, int numSamples, bool isStereo = false)
    {
        std::vector<float> envelopeDb;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // For example, with 1000 samples left the blocks are 512 and then 488.
            const auto n = std::min (blockSize, numSamples - start);
            chain.setBlockTarget (p);
            chain.prepareBlock (n, p.isAutoReleaseOn);
            for (int i = start; i < start + n; ++i)
            {
                // The LinkChange that advance returns is ignored here; only
                // DualMonoSwitchWaitsForItsRamp reads it.
                chain.advance (isStereo, drift);
                const auto x = signal (i);
                chain.process ({ { x, x } }, isStereo, drift);
                envelopeDb.push_back (20.0f * std::log10 (chain.getEnvelope()[0]));
                stages.push_back (chain.getReleaseStages().getStage (0));
                rightStages.push_back (chain.getReleaseStages().getStage (1));
                // holds[i] is the hold of the left timing as it stands at sample i, so it can be
                // read at the last attack sample.
                holds.push_back (chain.getAutoRelease().getTiming (AutoRelease::leftUnit).holdSamples);
            }
        }
        return envelopeDb;
    }

    BlockParameters p;
    DriftSnapshot drift;
    DetectorChain chain;
    std::vector<int> stages, rightStages, holds; // per sample: release stages, the hold of the block's timing
};

// All other parameters stay at their BlockParameters values; tests start from this and switch on
// what they check.
BlockParameters quietThreshold (float releaseMs)
{
    BlockParameters p;
    p.threshold = -90.0f; // keeps the envelope away from the threshold, where the release runs a little faster
    p.releaseMs = releaseMs;
    return p;
}

template <typename T>
int samplesUntil (const std::vector<T>& values, int from, const std::function<bool (T)>& reached)
{
    // Returns the offset from `from` to the first value that meets `reached`, or -1 if none does;
    // a match at `from` itself gives 0.
    for (auto i = (size_t) from; i < values.size(); ++i)
        if (reached (values[i]))
            return static_cast<int> (i) - from;
    return -1;
}
} // namespace

TEST (DetectorChain, FixedReleaseFallsSixtyDecibelsInTheReleaseTime)
{
    for (const auto releaseMs : { 50.0f, 100.0f, 400.0f })
    {
        SCOPED_TRACE (releaseMs);
        DetectorRig rig (quietThreshold (releaseMs));
        // A full-scale step for 9600 samples (200 ms), then 28800 samples of silence, which is
        // longer than the slowest release tried.
        const auto drop = static_cast<int> (0.2 * rate);
        const auto envelopeDb = rig.run ([=] (int i) { return i < drop ? 1.0f : 0.0f; }, drop + (int) (0.6 * rate));

        EXPECT_NEAR (envelopeDb[(size_t) drop - 1], 0.0f, 0.1f);
        const auto samples = samplesUntil<float> (envelopeDb, drop, [] (float db) { return db <= -60.0f; });
        // The tolerance is 10 % plus 2 ms: for 50 ms the drop to -60 dB must take between 43 and
        // 57 ms.
        EXPECT_NEAR (samples / rate * 1000.0, releaseMs, 0.1 * releaseMs + 2.0);
    }
}

TEST (DetectorChain, ReleaseRunsUpToFifteenPercentFasterNearTheThreshold)
{
    const auto msFromMinus26ToMinus34 = [] (float thresholdDb) {
        auto p = quietThreshold (200.0f);
        p.threshold = thresholdDb;
        DetectorRig rig (p);
        const auto drop = (int) (0.2 * rate);
        const auto envelopeDb = rig.run ([=] (int i) { return i < drop ? 1.0f : 0.0f; }, drop + (int) rate);
        // samplesUntil returns an offset, so drop is added back to get the absolute index where
        // the second search starts.
        const auto start = drop + samplesUntil<float> (envelopeDb, drop, [] (float db) { return db <= -26.0f; });
        return samplesUntil<float> (envelopeDb, start, [] (float db) { return db <= -34.0f; }) / rate * 1000.0;
    };
    const auto far = msFromMinus26ToMinus34 (-90.0f);
    const auto near = msFromMinus26ToMinus34 (-30.0f); // within 6 dB all the way, closest half way
    // A 60 dB fall in 200 ms means 8 dB takes 200 * 8 / 60 ≈ 26.7 ms when the threshold is far
    // away.
    EXPECT_NEAR (far, 200.0 * 8.0 / 60.0, 1.0);
    // The near case must be 7 % to 15 % faster: with far at 26.7 ms, near lies between about 22.7
    // and 24.8 ms.
    EXPECT_LT (near, 0.93 * far);
    EXPECT_GT (near, 0.85 * far);
}

TEST (DetectorChain, AttackIsFasterForPeakDetectionAndTheFastTypes)
{
    // Returns the milliseconds from the start of a constant full-scale input until the envelope
    // first reaches -1 dB.
    const auto timeToReach = [] (int type, bool isPeak) {
        auto p = quietThreshold (100.0f);
        p.compressorType = type;
        p.detectorPeak = isPeak ? 1.0f : 0.0f;
        DetectorRig rig (p);
        const auto envelopeDb = rig.run ([] (int) { return 1.0f; }, (int) (0.2 * rate));
        return samplesUntil<float> (envelopeDb, 0, [] (float db) { return db >= -1.0f; }) / rate * 1000.0;
    };

    const auto fastPeak = timeToReach (0, true);
    EXPECT_GT (fastPeak, 0.5);
    EXPECT_LT (fastPeak, 10.0);
    EXPECT_GT (timeToReach (0, false), fastPeak);     // RMS detection is slower
    EXPECT_GT (timeToReach (3, true), 2.0 * fastPeak); // the last type keeps a 30 ms attack
}

TEST (DetectorChain, AutomaticReleaseHoldsThenReleasesInStages)
{
    auto p = quietThreshold (100.0f);
    p.isAutoReleaseOn = true;
    p.autoRelease = 1.0f;
    DetectorRig rig (p);

    // a slowly rising level keeps the envelope attacking up to the drop
    const auto drop = 40 * blockSize;
    // The level rises from 0.4 to 0.5 over 20480 samples, exactly 40 blocks, and 24000 samples of
    // silence follow.
    const auto envelopeDb = rig.run (
        [=] (int i) { return i < drop ? 0.4f + 0.1f * (float) i / (float) drop : 0.0f; }, drop + (int) (0.5 * rate));

    auto lastAttack = drop;
    // The index walks past the drop while the envelope still rises, and stops on the last rising
    // sample.
    while (envelopeDb[(size_t) lastAttack + 1] > envelopeDb[(size_t) lastAttack])
        ++lastAttack;
    // held counts the samples that keep the exact dB value of the first sample after the attack.
    const auto held = samplesUntil<float> (envelopeDb, lastAttack + 1, [&] (float db) {
        return db != envelopeDb[(size_t) lastAttack + 1];
    });
    const auto hold = rig.holds[(size_t) lastAttack];
    EXPECT_GT (hold, 0);
    // For example, a hold of 800 samples would give 800 + 100 = 900 frozen samples.
    EXPECT_EQ (held, hold + std::max (hold / 8, 1)); // both holds before the release starts

    // steady programme with no crest: the stages get 25 % and 10 % of the release time
    const auto releaseStart = lastAttack + 1 + held;
    EXPECT_EQ (rig.stages[(size_t) releaseStart], 1);
    // (a stage moves on at the end of its last sample)
    EXPECT_NEAR (samplesUntil<int> (rig.stages, releaseStart, [] (int s) { return s == 2; }), 1200, 1);
    EXPECT_NEAR (samplesUntil<int> (rig.stages, releaseStart, [] (int s) { return s == 3; }), 1200 + 480, 1);

    // however the stages bend it, the release is never faster than 60 dB in the release time
    const auto floorDbPerSample = 20.0f * std::log10 (OnePole::sixtyDbCoefficient (rate, 100.0f));
    // Each per-sample dB step must be no steeper than the one-pole floor, allowing 0.001 dB; the
    // failing index is printed.
    for (auto i = (size_t) releaseStart; i + 1 < envelopeDb.size(); ++i)
        ASSERT_GE (envelopeDb[i + 1] - envelopeDb[i], floorDbPerSample - 1.0e-3f) << i;
}

TEST (DetectorChain, LinkedStereoKeepsItsReleaseStagesOnTheFirstChannel)
{
    auto p = quietThreshold (100.0f);
    p.isAutoReleaseOn = true;
    p.autoRelease = 1.0f;
    DetectorRig rig (p);
    const auto drop = 20 * blockSize;
    // isStereo is true, so both channels go through the linked path; the drop comes after 20
    // blocks.
    rig.run ([=] (int i) { return i < drop ? 0.5f : 0.0f; }, drop + (int) (0.3 * rate), true);

    EXPECT_EQ (rig.stages.back(), 3);
    EXPECT_TRUE (std::all_of (rig.rightStages.begin(), rig.rightStages.end(), [] (int s) { return s == 0; }));
}

TEST (DetectorChain, LinkedChannelsShareTheLouderEnvelope)
{
    // Each pass builds its own chain without the rig, so the left and right inputs can differ (0.8
    // and 0.1).
    for (const auto dualMono : { false, true })
    {
        SCOPED_TRACE (dualMono ? "dual mono" : "linked");
        auto p = quietThreshold (100.0f);
        p.isDualMono = dualMono;
        p.dualMono = dualMono ? 1.0f : 0.0f;
        DetectorChain chain;
        chain.prepare (rate, p);
        DriftSnapshot drift;
        chain.setBlockTarget (p);
        // One 4096-sample block covers the whole run, so the block target is set only once.
        chain.prepareBlock (4096, false);
        DetectorOutput out;
        for (int i = 0; i < 4096; ++i)
        {
            chain.advance (true, drift);
            out = chain.process ({ { 0.8f, 0.1f } }, true, drift);
        }
        EXPECT_NEAR (20.0f * std::log10 (out.envelope[0]), 20.0f * std::log10 (0.8f), 0.2f);
        // Linked, the right envelope follows the louder left input at 0.8 (about -1.9 dB); in dual
        // mono it follows its own 0.1 (-20 dB).
        EXPECT_NEAR (20.0f * std::log10 (out.envelope[1]), 20.0f * std::log10 (dualMono ? 0.1f : 0.8f), 0.2f);
        EXPECT_EQ (out.isLinkedStereo, ! dualMono);
    }
}

TEST (DetectorChain, DualMonoSwitchWaitsForItsRamp)
{
    // The chain is prepared before dual mono is switched on, so the switch arrives as a change of
    // block target.
    auto p = quietThreshold (100.0f);
    DetectorChain chain;
    chain.prepare (rate, p);
    DriftSnapshot drift;

    p.isDualMono = true;
    p.dualMono = 1.0f;
    chain.setBlockTarget (p);
    chain.prepareBlock (blockSize, false);
    int changedAt = -1;
    // The loop stops at the first advance that reports toUnlinked; changedAt stays -1 if no
    // advance does within the block.
    for (int i = 0; i < blockSize && changedAt < 0; ++i)
        if (chain.advance (true, drift) == LinkChange::toUnlinked)
            changedAt = i;
    EXPECT_FALSE (chain.isLinked());
    EXPECT_NEAR (changedAt, 480, 2); // 10 ms after the block that saw it
}
