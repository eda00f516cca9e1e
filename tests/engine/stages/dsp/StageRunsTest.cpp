/*
 * Covers the tone equaliser, output filters, limiter, mix with output gain and bypass fade, gain
 * computer, detail stage and linked automatic release, and checks the four-lane math helpers
 * against their scalar counterparts. testSignal and runLengths give the input and how it is cut
 * into runs, and twoOf prepares the pair of copies. compareInPlace drives both paths in place for
 * stages that take and return audio, while stages returning other values are compared by hand in
 * their own tests. expectSameBits compares by memcmp, so signed zeros and NaN patterns count.
 * Everything builds only with LUMO_STEREO_SSE set.
 */
#include "engine/stages/AutoRelease.h"
#include "engine/stages/BypassFade.h"
#include "engine/stages/DetailStage.h"
#include "engine/stages/GainComputer.h"
#include "engine/stages/Limiter.h"
#include "engine/stages/MixAndOutputGain.h"
#include "engine/stages/OutputFilters.h"
#include "engine/stages/ToneEqualiser.h"
#include "engine/stages/dsp/Decibels.h"
#include "engine/stages/dsp/SimdMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#if LUMO_STEREO_SSE

// A steady block runs stage by stage over runs of samples; each stage's run must give the samples its per-sample
// step gives, to the bit, whatever the run's length. Each case feeds the same stereo signal through two copies of
// a stage, one sample at a time and in runs of uneven lengths, and compares.

namespace
{
constexpr double rate = 48000.0;

using Channels = std::array<std::vector<float>, 2>;

/** Stretches that take every path a run has: noise, exact zeros of either sign, values within 1e-8 of zero,
    loud samples past a limiter's ceiling, a constant, and silence long enough for the filters to come to rest. */
Channels testSignal (int numSamples)
{
    Channels x { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
    // A fixed seed gives the same signal on every call, so every test and both copies read the
    // same samples.
    juce::Random random (5);
    for (int i = 0; i < numSamples; ++i)
        for (size_t c = 0; c < 2; ++c)
        {
            // Noise is drawn for every sample and channel whatever the stretch, so the random
            // sequence stays in step with the sample index.
            const auto noise = 2.0f * random.nextFloat() - 1.0f;
            float v = 0.0f;
            // Stretches of 600 samples cycle through seven kinds; the 4200 samples compareInPlace
            // uses are exactly 7 × 600, so each kind appears once, for example samples 1200 to
            // 1799 hold the loud 1.4 noise.
            switch ((i / 600) % 7)
            {
                case 0:
                    v = 0.3f * noise;
                    break;
                case 1:
                    // -0, +0 and noise under 4e-9 in turn, for the zero and near-zero paths.
                    v = (i % 3 == 0) ? -0.0f : (i % 3 == 1 ? 0.0f : 4.0e-9f * noise);
                    break;
                case 2:
                    v = 1.4f * noise;
                    break;
                case 3:
                    // A constant of opposite sign per channel, so a swap of left and right would
                    // show.
                    v = c == 0 ? 0.25f : -0.5f;
                    break;
                case 4:
                    v = 0.0f;
                    break;
                case 5:
                    v = 0.02f * noise;
                    break;
                default:
                    // Exact zeros between loud samples, so a zero follows a large value at every
                    // other sample.
                    v = (i % 2 == 0) ? 0.0f : 0.9f * noise;
                    break;
            }
            x[c][(size_t) i] = v;
        }
    return x;
}

/** Run lengths that reach every edge of a run: single samples, lengths around four, the longest run. */
std::vector<int> runLengths (int total)
{
    // The pattern sums to 617; for 4200 samples six full passes reach 3702, then 1, 2, 3, 4, 5, 7,
    // 256, 13 and 64 reach 4057, and the last run is cut to 143. The lengths 1 to 3 move later
    // starts off multiples of four.
    const int pattern[] = { 1, 2, 3, 4, 5, 7, 256, 13, 64, 255, 1, 6 };
    std::vector<int> lengths;
    for (int used = 0, k = 0; used < total; ++k)
    {
        // Clipped so the runs cover total exactly, never past the end.
        const auto length = std::min (pattern[k % 12], total - used);
        lengths.push_back (length);
        used += length;
    }
    return lengths;
}

// memcmp tells -0 from +0 and compares NaNs by their pattern, where == would call the zeros equal
// and any NaN unequal.
bool isSameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/** zerosOfEitherSign: an exact zero may come out as -0 on one side and +0 on the other (the same value). */
void expectSameBits (const Channels& perSample, const Channels& runs, bool zerosOfEitherSign = false)
{
    // mismatches is incremented only for a real mismatch, so every one is counted but only the
    // first three are reported.
    auto mismatches = 0;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < perSample[c].size(); ++i)
            if (! isSameBits (perSample[c][i], runs[c][i])
                && ! (zerosOfEitherSign && perSample[c][i] == 0.0f && runs[c][i] == 0.0f) && mismatches++ < 3)
                ADD_FAILURE() << "channel " << c << ", sample " << i << ": " << perSample[c][i] << " one at a time, "
                              << runs[c][i] << " in runs";
    EXPECT_EQ (mismatches, 0);
}

/** Feeds the signal through step, sample by sample, and through run, run by run, in two copies of a stage. */
void compareInPlace (const std::function<void (float&, float&)>& step,
                     const std::function<void (float*, float*, int)>& run,
                     bool zerosOfEitherSign = false)
{
    const auto numSamples = 4200;
    // Both paths start from the same copy of the signal and overwrite their own copy in place.
    auto perSample = testSignal (numSamples), runs = perSample;
    for (int i = 0; i < numSamples; ++i)
        step (perSample[0][(size_t) i], perSample[1][(size_t) i]);
    int start = 0;
    for (const auto length : runLengths (numSamples))
    {
        // Each run gets pointers at the same offset in both channels, so successive runs carry on
        // where the last one stopped.
        run (runs[0].data() + start, runs[1].data() + start, length);
        start += length;
    }
    expectSameBits (perSample, runs, zerosOfEitherSign);
}

// Two separately allocated stages prepared by the same function, so both paths start from the same
// state.
template <typename Stage>
std::pair<std::unique_ptr<Stage>, std::unique_ptr<Stage>> twoOf (const std::function<void (Stage&)>& prepare)
{
    auto a = std::make_unique<Stage>(), b = std::make_unique<Stage>();
    prepare (*a);
    prepare (*b);
    return { std::move (a), std::move (b) };
}
} // namespace

TEST (StageRuns, ToneBanksMatchTheirSampleStepsEngagedFlatAndAtRest)
{
    struct Setting
    {
        float tilt, clarity, depth;
    };
    for (const auto& s : { Setting { -2.0f, 4.0f, 3.0f }, Setting { 0.0f, 0.0f, 0.0f }, Setting { 6.0f, -3.0f, 0.0f } })
    {
        SCOPED_TRACE (testing::Message() << "tilt " << s.tilt << ", clarity " << s.clarity << ", depth " << s.depth);
        auto [a, b] = twoOf<ToneEqualiser> ([&s] (ToneEqualiser& t) {
            t.prepare (rate);
            t.resetBanks (s.tilt, s.clarity, s.depth);
        });
        // Neither copy gets an update, so no setting change is under way; the run path calls
        // advance once per run, the sample path once per sample.
        compareInPlace (
            [&a = *a] (float& l, float& r) {
                a.advance();
                a.processStereo (l, r);
            },
            [&b = *b] (float* l, float* r, int n) {
                b.advance();
                b.processRun (l, r, n);
            });
    }
}

TEST (StageRuns, OutputFiltersMatchTheirSampleStepsOnOffAndOneOfEach)
{
    struct Setting
    {
        float hpf, lpf;
    };
    for (const auto& s : { Setting { 30.0f, 16000.0f },
                           Setting { 0.0f, 20001.0f },
                           Setting { 80.0f, 20001.0f },
                           Setting { 0.0f, 3000.0f } })
    {
        SCOPED_TRACE (testing::Message() << "high-pass " << s.hpf << ", low-pass " << s.lpf);
        auto [a, b] = twoOf<OutputFilters> ([&s] (OutputFilters& f) {
            f.prepare (rate);
            f.snap (s.hpf, s.lpf);
            f.resetFilters();
            f.advance(); // the retune after a reset
        });
        compareInPlace (
            [&a = *a] (float& l, float& r) {
                a.advance();
                // processStereo takes both channels packed into one lane value; left and right
                // unpack the result back into the buffers.
                const auto y = a.processStereo (StereoLanes::load (l, r));
                l = StereoLanes::left (y);
                r = StereoLanes::right (y);
            },
            [&b = *b] (float* l, float* r, int n) {
                b.advance();
                b.processRun (l, r, n);
            },
            // switched off and settled, the filters leave the signal as it is, where adding (filtered - x) x 0
            // may turn -0 into +0
            s.hpf == 0.0f && s.lpf > 20000.0f);
    }
}

TEST (StageRuns, LimiterMatchesItsSampleStepsLimitingIdleAndOff)
{
    // Each mode gets its own freshly prepared pair of limiters.
    for (const auto mode : { (int) Limiter::safe, (int) Limiter::aggro, (int) Limiter::off })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        auto [a, b] = twoOf<Limiter> ([mode] (Limiter& l) {
            l.prepare (rate, mode);
            l.prepareBlock();
        });
        compareInPlace (
            [&a = *a] (float& l, float& r) {
                a.advance();
                const auto y = a.processStereo (StereoLanes::load (l, r));
                l = StereoLanes::left (y);
                r = StereoLanes::right (y);
            },
            [&b = *b] (float* l, float* r, int n) {
                b.advance();
                // The run is handed the largest absolute sample of both channels over the run,
                // computed here from the run's input.
                auto largest = 0.0f;
                for (int i = 0; i < n; ++i)
                    largest = std::max ({ largest, std::abs (l[i]), std::abs (r[i]) });
                b.processRun (l, r, n, largest);
            });
    }
}

TEST (StageRuns, MixGainAndBypassMatchTheirSampleStepsWithTheirPeaks)
{
    for (const auto isGainRamping : { false, true })
    {
        SCOPED_TRACE (isGainRamping ? "output gain ramping" : "output gain steady");
        const auto numSamples = 4200;
        auto wet = testSignal (numSamples);
        // dry is the wet signal reversed, so the two inputs differ at almost every sample.
        auto dry = wet;
        std::reverse (dry[0].begin(), dry[0].end());
        std::reverse (dry[1].begin(), dry[1].end());
        auto perSample = wet, runs = wet;

        MixAndOutputGain mixA, mixB;
        BypassFade bypassA, bypassB;
        for (auto* m : { &mixA, &mixB })
        {
            m->prepare (rate, 8192);
            // Mix 0.8 with output gain 0.7; in the ramping case the gain heads toward 1.3 within
            // the block.
            m->snap (0.8f, 0.7f);
            if (isGainRamping)
                m->setBlockTarget (0.8f, 1.3f);
            // One prepareBlock covers all 4200 samples, and a single advance serves both channels.
            m->prepareBlock (numSamples);
            m->advance();
        }
        for (auto* f : { &bypassA, &bypassB })
        {
            f->prepare (rate);
            f->snap (false);
            f->advance();
        }

        std::array<float, 2> peakA {}, peakB {};
        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                // Channel by channel over the whole block, passing the sample index so both
                // channels read the gain at that point of its ramp; the switch fade is held at
                // 0.6.
                auto& x = perSample[c][(size_t) i];
                x = bypassA.process (dry[c][(size_t) i], mixA.process (i, dry[c][(size_t) i], x, 0.6f));
                peakA[c] = std::max (peakA[c], std::abs (x));
            }
        for (size_t c = 0; c < 2; ++c)
        {
            // one run from the start, as the output stage takes a whole block
            mixB.processRun (dry[c].data(), runs[c].data(), numSamples, 0.6f);
            // The bypass run returns the channel's peak absolute output, which must equal the
            // sample path's running maximum exactly.
            peakB[c] = bypassB.processRun (dry[c].data(), runs[c].data(), numSamples);
        }
        expectSameBits (perSample, runs);
        EXPECT_EQ (peakA, peakB);
    }
}

TEST (StageRuns, GainComputerMatchesItsSampleStepForEveryTypeAndKnee)
{
    // 1027 samples: one full pattern of 617, then runs up to a last one cut to 55.
    std::vector<float> envelope (1027);
    juce::Random random (3);
    for (size_t i = 0; i < envelope.size(); ++i)
    {
        // sweeps through the knees, holds (an envelope that repeats), silence's floor and loud peaks
        const auto held = i % 50 < 20 && i > 0;
        // In each 50 samples the first 20 repeat the previous value (except at i = 0); otherwise
        // every 97th index is the 1e-9 floor and the rest span 10^-3 to 10^0.5, that is -60 dB to
        // +10 dB.
        envelope[i] =
            held ? envelope[i - 1] : (i % 97 == 0 ? 1.0e-9f : std::pow (10.0f, -3.0f + 3.5f * random.nextFloat()));
    }
    for (int type = 0; type < 4; ++type)
        for (const auto isSoftKnee : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << (isSoftKnee ? ", soft knee" : ", hard knee"));
            GainComputer a, b;
            for (auto* g : { &a, &b })
            {
                // Both copies get the same threshold, knee, type and single advance before any
                // sample.
                g->prepare (rate, -24.0f, isSoftKnee);
                g->setBlockTarget (-24.0f, isSoftKnee, type);
                g->advance (0.01f);
            }
            std::vector<float> linear (envelope.size()), decibels (envelope.size());
            int start = 0;
            for (const auto length : runLengths ((int) envelope.size()))
            {
                // The run writes each gain both as a linear factor and in dB, each compared with
                // the matching field of the per-sample result.
                b.processRun (envelope.data() + start, linear.data() + start, decibels.data() + start, length);
                start += length;
            }
            auto mismatches = 0;
            for (size_t i = 0; i < envelope.size(); ++i)
            {
                const auto expected = a.process (envelope[i]);
                if ((! isSameBits (expected.linear, linear[i]) || ! isSameBits (expected.decibels, decibels[i]))
                    && mismatches++ < 3)
                    ADD_FAILURE() << "envelope " << envelope[i] << ": " << expected.linear << " / " << linear[i];
            }
            EXPECT_EQ (mismatches, 0);
        }
}

TEST (StageRuns, DetailMatchesItsSampleStepLinkedAndUnlinked)
{
    const auto numSamples = 6000;
    std::array<std::vector<float>, 2> envelope, gain;
    for (size_t c = 0; c < 2; ++c)
    {
        envelope[c].resize ((size_t) numSamples);
        gain[c].resize ((size_t) numSamples);
    }
    // Levels swing between -50 and -5 dB, channel 1 one radian ahead of channel 0, with a 0.3 dB
    // bump on every seventh sample to cross the hysteresis back and forth.
    for (int i = 0; i < numSamples; ++i)
    {
        // below the threshold, around it (the hysteresis) and above it with some reduction
        const auto t = (float) i / numSamples;
        for (size_t c = 0; c < 2; ++c)
        {
            const auto levelDb =
                -50.0f + 45.0f * std::abs (std::sin (9.0f * t + (float) c)) + (i % 7 == 0 ? 0.3f : 0.0f);
            envelope[c][(size_t) i] = std::pow (10.0f, levelDb / 20.0f);
            // Above -24 dB the gain takes back 0.3 dB per dB over: at -14 dB, 10 dB over, that is
            // 3 dB of reduction, a gain of about 0.708.
            gain[c][(size_t) i] = levelDb > -24.0f ? std::pow (10.0f, (-24.0f - levelDb) * 0.3f / 20.0f) : 1.0f;
        }
    }
    for (const auto isLinked : { true, false })
    {
        SCOPED_TRACE (isLinked ? "linked" : "unlinked");
        auto [a, b] = twoOf<DetailStage> ([] (DetailStage& d) {
            d.prepare (rate);
            d.snap (6.5f);
            d.prepareBlock (150.0f);
        });
        // linked channels share one envelope and one gain
        const auto& rightEnvelope = isLinked ? envelope[0] : envelope[1];
        const auto& rightGain = isLinked ? gain[0] : gain[1];
        const auto thresholdDb = -24.0f;
        Channels expected { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
        for (int i = 0; i < numSamples; ++i)
        {
            const auto k = (size_t) i;
            // The sample path gets levels in dB from fastGainToDb with a 1e-20 floor on the
            // envelope, and the reduction as a positive dB value; the run gets the raw linear
            // buffers and must reach the same bits by itself.
            const std::array<float, 2> levelDb { { Decibels::fastGainToDb (envelope[0][k] + 1.0e-20f),
                                                   Decibels::fastGainToDb (rightEnvelope[k] + 1.0e-20f) } };
            const std::array<float, 2> reductionDb { { -Decibels::fastGainToDb (gain[0][k]),
                                                       -Decibels::fastGainToDb (rightGain[k]) } };
            a->process (thresholdDb, levelDb, reductionDb, true, isLinked);
            expected[0][k] = a->getGain (0);
            expected[1][k] = a->getGain (1);
        }
        Channels runs { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples) };
        int start = 0;
        for (const auto length : runLengths (numSamples))
        {
            b->processRun (thresholdDb,
                           envelope[0].data() + start,
                           rightEnvelope.data() + start,
                           gain[0].data() + start,
                           rightGain.data() + start,
                           length,
                           isLinked,
                           runs[0].data() + start,
                           runs[1].data() + start);
            start += length;
        }
        expectSameBits (expected, runs);
    }
}

TEST (StageRuns, LinkedAutomaticReleaseMatchesItsSampleStep)
{
    for (const auto type : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        AutoRelease a, b;
        ReleaseStages stagesA, stagesB;
        for (auto* r : { &a, &b })
        {
            r->prepare (rate);
            r->stats.add ({ { 0.8f, 0.6f } }, { { -9.0f, -7.0f } }, true); // a previous block with reduction
            r->prepareBlock (type);
        }
        stagesA.prepare (rate);
        stagesB.prepare (rate);

        const auto numSamples = 4096;
        const auto signal = testSignal (numSamples);
        // a run reads its pairs four samples at a time, as far as the engine's run buffers reach: room for three
        // more samples past the last run's end
        std::vector<float> levels ((size_t) (numSamples + 3) * 2), rectified (levels.size()), rms (levels.size());
        std::vector<float> releaseMs ((size_t) numSamples);
        std::array<float, 2> meanSquare {};
        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t c = 0; c < 2; ++c)
            {
                const auto x = signal[c][(size_t) i];
                // A one-pole mean square that keeps 0.999 of the gap to the new square each
                // sample; its square root is the rms value.
                meanSquare[c] = x * x + (meanSquare[c] - x * x) * 0.999f;
                // The buffers are interleaved: index 2i + c holds channel c of sample i.
                const auto k = (size_t) (2 * i) + c;
                rectified[k] = std::abs (x);
                rms[k] = std::sqrt (meanSquare[c]) + (i % 500 < 5 ? 0.0f : 1.0e-12f); // now and then below 1e-9
                // The level is the mean of the rectified and rms values, capped at 10.
                levels[k] = std::min (10.0f, 0.5f * rectified[k] + 0.5f * rms[k]);
            }
            // 120 ms for the first 2000 samples, then rising 0.01 ms per sample to 140.95 ms at
            // the last.
            releaseMs[(size_t) i] = i < 2000 ? 120.0f : 120.0f + 0.01f * (float) (i - 2000); // at rest, then moving
        }

        std::vector<float> expected ((size_t) numSamples), runs ((size_t) numSamples);
        std::array<float, 2> envelope {};
        for (int i = 0; i < numSamples; ++i)
        {
            std::array<LevelDetector::ChannelLevel, 2> sample;
            for (size_t c = 0; c < 2; ++c)
            {
                const auto k = (size_t) (2 * i) + c;
                sample[c] = { rectified[k], rms[k], levels[k] };
            }
            // Linked, the step writes one shared envelope, so only envelope[0] is kept as the
            // expected value.
            a.processSample (sample, true, true, releaseMs[(size_t) i], envelope, stagesA);
            expected[(size_t) i] = envelope[0];
        }
        int start = 0;
        for (const auto length : runLengths (numSamples))
        {
            // Offsets double for the interleaved buffers and stay single for the per-sample
            // release times and output.
            b.processLinkedRun (levels.data() + 2 * start,
                                rectified.data() + 2 * start,
                                rms.data() + 2 * start,
                                releaseMs.data() + start,
                                length,
                                runs.data() + start,
                                stagesB);
            start += length;
        }
        // The run writes one shared envelope, so the same vector stands in for both channels on
        // each side.
        expectSameBits ({ expected, expected }, { runs, runs });
        // Both paths also update the release stages, so stage, hold counts and first-stage
        // fraction must end the same.
        EXPECT_EQ (stagesA.getStage (0), stagesB.getStage (0));
        EXPECT_EQ (stagesA.holdCount, stagesB.holdCount);
        EXPECT_EQ (stagesA.releaseHoldCount, stagesB.releaseHoldCount);
        EXPECT_EQ (stagesA.stage1Fraction, stagesB.stage1Fraction);
    }
}

TEST (StageRuns, FourLaneHelpersGiveTheScalarFunctionsBits)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Zeros of both signs, tiny and huge values, a NaN and a negative; each is also paired with
    // every other value as the second operand.
    const float values[] = { 0.0f, -0.0f, 1.0e-30f, 1.0e-20f, 2.5e-9f, 0.001f, 0.5f, 1.0f, 7.3f, 1.0e30f, nan, -1.0f };
    for (const auto v : values)
    {
        SCOPED_TRACE (v);
        // The lane form of fastGainToDb must give the scalar's bits for every value, NaN and zeros
        // included.
        EXPECT_TRUE (isSameBits (SimdMath::scalar ([] (__m128 x) { return SimdMath::fastGainToDb (x); }, v),
                                 Decibels::fastGainToDb (v)));
        for (const auto w : values)
        {
            // std::max (v, w) returns v unless v < w, and std::min (v, w) returns v unless w < v,
            // so with a NaN or zeros of opposite sign the lane helpers must pick the same operand.
            EXPECT_TRUE (isSameBits (
                SimdMath::scalar ([w] (__m128 x) { return SimdMath::max (x, _mm_set1_ps (w)); }, v), std::max (v, w)));
            EXPECT_TRUE (isSameBits (
                SimdMath::scalar ([w] (__m128 x) { return SimdMath::min (x, _mm_set1_ps (w)); }, v), std::min (v, w)));
        }
        // Clamping to 0..10 must match juce::jlimit bit for bit over the same values, NaN and -0
        // included.
        const auto limited = SimdMath::scalar (
            [] (__m128 x) { return StereoLanes::limit (_mm_set1_ps (0.0f), _mm_set1_ps (10.0f), x); }, v);
        EXPECT_TRUE (isSameBits (limited, juce::jlimit (0.0f, 10.0f, v)));
    }
}

#endif
