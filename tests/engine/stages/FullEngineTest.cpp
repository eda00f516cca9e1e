/*
 * Tests the whole processor through the PreparedProcessor helpers: parameters are set, a test
 * signal is rendered, and the output is compared with the input by level, peak or exact sample.
 * everyStageWithoutDrive lists settings that engage the stages. engageEveryStage applies that list
 * plus drive and the V3 switch, and steadyGainDb measures the settled gain of a sine. The checks
 * cover near-unity defaults, mono against stereo, recovery from NaN and infinity, bypass and dry
 * mix, the limiter ceiling, auto gain, the detail rate limit, the dip on a limiter mode change, a
 * high-pass above Nyquist, and processing without allocation.
 */
#include "engine/ParameterIds.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

using namespace lumo::test;

namespace
{
// The limited modes must keep their peak at or below -0.01 dBFS; the limiter test allows 1e-4 dB
// above this.
constexpr float safeCeilingDb = -0.01f;

/** Every stage of the chain engaged, but drive, which brings in random drift. */
const std::pair<const char*, float> everyStageWithoutDrive[] = {
    { ParamIds::trafoOn, 1.0f },     { ParamIds::depth, 4.0f },      { ParamIds::tilt, -3.0f },
    { ParamIds::clarity, 5.0f },     { ParamIds::detail, 6.0f },     { ParamIds::autoGainOn, 1.0f },
    { ParamIds::autoRelease, 1.0f }, { ParamIds::outputHpf, 40.0f }, { ParamIds::outputLpf, 15000.0f },
    { ParamIds::safeMode, 2.0f },    { ParamIds::mix, 0.8f },
};

// Fixture for TEST_F; processor, sampleRate, blockSize, set and render come from
// PreparedProcessor.
class FullEngine : public PreparedProcessor
{
protected:
    // Drive is set after the list, so every test that calls this gets drive's random drift; the
    // mono comparison applies the list on its own instead.
    void engageEveryStage()
    {
        for (const auto& [id, value] : everyStageWithoutDrive)
            set (id, value);
        set (ParamIds::drive, 0.8f);
        processor.setV3Enabled (true);
    }

    /** Output minus input level of channel 0 over the last part of a rendered sine. */
    float steadyGainDb (float amplitude, double seconds = 3.0)
    {
        const auto in = sine (1000.0, sampleRate, (int) (seconds * sampleRate), amplitude);
        const auto out = render (in);
        // Per the doc comment, only the last half second of each buffer is measured, which leaves
        // the earlier seconds for gain changes to settle.
        const auto tail = (int) (0.5 * sampleRate);
        return rmsDb (out, 0, out.getNumSamples() - tail) - rmsDb (in, 0, in.getNumSamples() - tail);
    }
};
} // namespace

TEST_F (FullEngine, DefaultsOnAModerateSineStayCloseToUnity)
{
    const auto in = sine (1000.0, sampleRate, 48000, 0.1f); // -20 dBFS, below the threshold
    const auto out = render (in);
    EXPECT_TRUE (isFiniteAndNormal (out));
    // transformer trim and input colour add a little; nothing compresses
    const auto gain = rmsDb (out, 0, 24000) - rmsDb (in, 0, 24000);
    EXPECT_GT (gain, 0.3f);
    EXPECT_LT (gain, 1.5f);
    // The two output channels must be identical sample for sample, so the default chain treats
    // left and right the same.
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
}

TEST_F (FullEngine, MonoMatchesTheLeftOfIdenticalStereo)
{
    // Two fresh processors, prepared after the settings so both start from the same state. Drive stays off:
    // it draws random drift.
    LUMOAudioProcessor mono;
    // The second processor has a mono input and a mono output.
    mono.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
    // Both processors get the same settings before prepareToPlay, so they start from the same
    // prepared state; a parameter that a processor lacks is skipped by the null check.
    for (auto* target : { &processor, &mono })
    {
        for (const auto& [id, value] : everyStageWithoutDrive)
            if (auto* parameter = target->apvts.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        target->setV3Enabled (true);
        target->prepareToPlay (sampleRate, blockSize);
    }

    // then changes that ramp, fade and crossfade: their timing must not depend on the channel count
    const std::pair<const char*, float> changes[] = {
        { ParamIds::outputGain, -6.0f }, { ParamIds::inputGain, 4.0f }, { ParamIds::mix, 0.5f },
        { ParamIds::tilt, 5.0f },        { ParamIds::outputHpf, 0.0f }, { ParamIds::outputLpf, 3000.0f },
        { ParamIds::detail, 0.0f },      { ParamIds::trafoOn, 0.0f },   { ParamIds::safeMode, 1.0f },
    };
    // Pass 0 compares with settled settings. Pass 1 applies every change to both processors and
    // renders at once, so the ramps and fades run inside the compared 24000 samples.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass == 0 ? "settled" : "while ramping");
        if (pass == 1)
        {
            for (auto* target : { &processor, &mono })
                for (const auto& [id, value] : changes)
                    if (auto* parameter = target->apvts.getParameter (id))
                        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        const auto stereoOut = render (sine (220.0, sampleRate, 24000, 0.7f, 2));
        auto monoOut = sine (220.0, sampleRate, 24000, 0.7f, 1);
        renderInBlocks (mono, monoOut, blockSize);

        ASSERT_EQ (monoOut.getNumChannels(), 1);
        for (int i = 0; i < monoOut.getNumSamples(); ++i)
            ASSERT_NEAR (monoOut.getSample (0, i), stereoOut.getSample (0, i), 1.0e-6f) << "sample " << i;
    }
}

TEST_F (FullEngine, BlocksAfterNonFiniteInputAreFiniteAgain)
{
    struct Case
    {
        const char* name;
        bool isEveryStage;
        float badValue;
    };
    // Two setups, every stage or a narrower one with RMS detection, a 60 Hz sidechain filter, no
    // transformer and both output filters; each is tried with NaN and with infinity, and the last
    // case uses a negated NaN.
    const Case cases[] = {
        { "every stage, NaN", true, std::numeric_limits<float>::quiet_NaN() },
        { "every stage, infinity", true, std::numeric_limits<float>::infinity() },
        { "RMS detector and output filters, infinity", false, std::numeric_limits<float>::infinity() },
        { "RMS detector and output filters, NaN", false, -std::numeric_limits<float>::quiet_NaN() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.isEveryStage)
        {
            engageEveryStage();
        }
        else
        {
            set (ParamIds::detectorPeak, 0.0f);
            set (ParamIds::scHpf, 60.0f);
            set (ParamIds::trafoOn, 0.0f);
            set (ParamIds::outputHpf, 40.0f);
            set (ParamIds::outputLpf, 12000.0f);
        }
        // The processor is re-prepared after the settings, then fed half a second of clean sine so
        // its filters and detectors hold state when the bad block arrives.
        processor.prepareToPlay (sampleRate, blockSize);
        render (sine (440.0, sampleRate, 24000, 0.5f));

        auto bad = sine (440.0, sampleRate, blockSize, 0.5f);
        // Three bad samples in one block: left at 10 and at 30 with the opposite sign, and right
        // at 20.
        bad.setSample (0, 10, c.badValue);
        bad.setSample (1, 20, c.badValue);
        bad.setSample (0, 30, -c.badValue);
        // the bad samples enter as silence, so not even this block passes them on to the host
        EXPECT_TRUE (isFiniteAndNormal (render (bad)));

        const auto after = render (sine (440.0, sampleRate, 4800, 0.5f));
        EXPECT_TRUE (isFiniteAndNormal (after));
        EXPECT_GT (rmsDb (after, 0), -20.0f); // still sounding, not silenced
    }
}

TEST_F (FullEngine, BypassGivesTheInputExactlyAfterItsCrossfade)
{
    engageEveryStage();
    render (sine (440.0, sampleRate, 9600, 0.9f));
    set (ParamIds::bypassOn, 1.0f);
    const auto in = sine (440.0, sampleRate, 9600, 0.9f);
    const auto out = render (in);
    // fadeEnd is 20 ms in samples. A quarter of the way in, the output must still differ from the
    // input; from fadeEnd on, both channels must equal the input exactly.
    const auto fadeEnd = (int) (0.02 * sampleRate);
    EXPECT_NE (out.getSample (0, fadeEnd / 4), in.getSample (0, fadeEnd / 4));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = fadeEnd; i < in.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST_F (FullEngine, MixZeroGivesTheDrySignal)
{
    engageEveryStage();
    set (ParamIds::mix, 0.0f);
    const auto in = sine (440.0, sampleRate, 9600, 0.5f);
    const auto out = render (in);
    // The first 4800 samples are not compared, and from there the left output must equal the input
    // exactly.
    for (int i = 4800; i < in.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), in.getSample (0, i)) << "sample " << i;
}

TEST_F (FullEngine, LimiterHoldsALoudSignalThroughEveryStageUnderItsCeiling)
{
    struct Case
    {
        float mode;
        bool isLimited;
    };
    // Modes 1 and 2 must hold the peak under the ceiling, while mode 0 must let it rise above +3
    // dBFS with 24 dB of added gain.
    for (const auto c : { Case { 1.0f, true }, Case { 2.0f, true }, Case { 0.0f, false } })
    {
        SCOPED_TRACE (c.mode);
        engageEveryStage();
        set (ParamIds::mix, 1.0f);
        set (ParamIds::safeMode, c.mode);
        set (ParamIds::inputGain, 12.0f);
        set (ParamIds::outputGain, 12.0f);
        const auto out = render (sine (100.0, sampleRate, 48000, 1.0f));
        EXPECT_TRUE (isFiniteAndNormal (out));
        // The louder of the two channel peaks is compared, so neither channel may exceed the
        // ceiling.
        const auto peak = juce::jmax (peakDb (out, 0, 24000), peakDb (out, 1, 24000));
        if (c.isLimited)
            EXPECT_LE (peak, safeCeilingDb + 1.0e-4f);
        else
            EXPECT_GT (peak, 3.0f);
    }
}

TEST_F (FullEngine, AutoGainSettlesOnTheThresholdMakeupBelowAndAboveTheThreshold)
{
    set (ParamIds::trafoOn, 0.0f); // keep the colour out of the comparison
    set (ParamIds::mode, 2.0f);    // a flat input colour
    struct Case
    {
        const char* name;
        float amplitude;
    };
    // For each level the gain is measured once with auto gain off and once with it on, each after
    // its own prepareToPlay, so their difference is the make-up alone.
    for (const auto c : { Case { "below", 0.05f }, Case { "above", 0.5f } })
    {
        SCOPED_TRACE (c.name);
        set (ParamIds::autoGainOn, 0.0f);
        processor.prepareToPlay (sampleRate, blockSize);
        const auto without = steadyGainDb (c.amplitude);
        set (ParamIds::autoGainOn, 1.0f);
        processor.prepareToPlay (sampleRate, blockSize);
        const auto with = steadyGainDb (c.amplitude);
        // type 2 at -18 dB: 3.42 dB of make-up, +0.5 dB while the input gain is untouched
        EXPECT_NEAR (with - without, 3.92f, 0.05f);
    }
}

TEST_F (FullEngine, DetailRaisesQuietPassagesWithinItsRateLimit)
{
    set (ParamIds::trafoOn, 0.0f);
    set (ParamIds::mode, 2.0f);
    const auto in = sine (1000.0, sampleRate, 2 * 48000, 0.01f); // -40 dBFS, far below the threshold
    const auto plain = render (in);
    set (ParamIds::detail, 10.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    const auto lifted = render (in);

    const auto window = 2400; // 50 ms
    const auto plainGain = gainDbOverTime (in, plain, 0, window);
    const auto liftedGain = gainDbOverTime (in, lifted, 0, window);
    for (size_t w = 0; w < liftedGain.size(); ++w)
    {
        // seconds is the end time of window w: window 0 ends at 0.05 s, which allows at most 1.2
        // dB plus 0.1 dB of extra lift.
        const auto seconds = (float) (w + 1) * window / (float) sampleRate;
        ASSERT_LE (liftedGain[w] - plainGain[w], 24.0f * seconds + 0.1f) << "window " << w; // at most 24 dB/s
    }
    // After two seconds the lift settles at 9.2 dB, well below the 48 dB the rate limit would
    // allow by then.
    EXPECT_NEAR (liftedGain.back() - plainGain.back(), 9.2f, 0.2f);
}

TEST_F (FullEngine, LimiterModeChangeDipsTheWetSignalTowardsTheDry)
{
    set (ParamIds::threshold, -40.0f); // heavy compression: the wet signal is much quieter than the dry
    const auto in = sine (1000.0, sampleRate, 48000, 0.5f);
    const auto window = 240; // 5 ms
    // before is the gain of the last 5 ms window with compression settled; it must be at least 15
    // dB down so that a dip is visible.
    const auto before = gainDbOverTime (in, render (in), 0, window).back();
    ASSERT_LT (before, -15.0f);

    set (ParamIds::safeMode, 2.0f);
    const auto gain = gainDbOverTime (in, render (in), 0, window);
    // dip is the highest gain in the first six 5 ms windows (30 ms) after the mode change.
    const auto dip = *std::max_element (gain.begin(), gain.begin() + 6);
    EXPECT_GT (dip, -6.0f);               // about 10 ms down to the dry signal, 10 ms back
    EXPECT_NEAR (gain[10], before, 1.0f); // 50 ms later the wet signal is back
}

TEST_F (FullEngine, HighPassAtHalfTheRateStaysStableAtLowerRates)
{
    // At 32 kHz Nyquist is 16 kHz, so the 20 kHz high-pass lies above it, and the output must
    // still stay finite.
    processor.prepareToPlay (32000.0, blockSize);
    set (ParamIds::outputHpf, 20000.0f);
    const auto out = render (sine (1000.0, 32000.0, 32000, 0.5f));
    EXPECT_TRUE (isFiniteAndNormal (out));
}

TEST_F (FullEngine, ProcessingAllocatesNothingWithEveryOptionOn)
{
    engageEveryStage();
    set (ParamIds::dualMono, 1.0f);
    set (ParamIds::detectorPeak, 0.0f);
    set (ParamIds::kneeHard, 1.0f);
    set (ParamIds::scHpf, 100.0f);
    render (sine (440.0, sampleRate, 30000, 0.9f));

    const int blocks[] = { 1, 64, 512, 20000 };
    std::vector<juce::AudioBuffer<float>> audio;
    // All buffers are built before any counting starts, so their own allocations are not counted.
    for (size_t i = 0; i < std::size (blocks); ++i)
        audio.push_back (sine (440.0, sampleRate, 20000, 0.9f));

    std::size_t allocations = 0;
    for (size_t i = 0; i < std::size (blocks); ++i)
    {
        // changes between the renders: tone crossfades, type and limiter switch fades, the bypass fade
        set (ParamIds::tilt, (float) i);
        // Across the four renders the type cycles through 0 to 3 and the limiter through 0 to 2,
        // and bypass turns on at the second render and off at the third.
        set (ParamIds::mode, (float) (i % 4));
        set (ParamIds::safeMode, (float) (i % 3));
        set (ParamIds::bypassOn, i == 1 ? 1.0f : 0.0f);
        set (ParamIds::outputGain, (float) i);

        // The counter exists only across this render, and the counts of all four renders are
        // summed.
        const AllocationCounter counter;
        renderInBlocks (processor, audio[i], blocks[i]);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}
