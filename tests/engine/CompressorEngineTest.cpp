#include "engine/CompressorEngine.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"
#include "engine/stages/GainComputer.h"
#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using lumo::test::PreparedProcessor;

float toDb (float gain) { return 20.0f * std::log10 (gain); }

/** The processor with its engine, the colour stages switched off so the compressor is heard alone. */
class Engine : public PreparedProcessor
{
protected:
    void SetUp() override
    {
        PreparedProcessor::SetUp();
        set (ParamIds::trafoOn, 0.0f);
        set (ParamIds::safeMode, 0.0f);
        reprepare();
    }

    /** The third and fourth types have a flat input colour, so their output is the compressor alone. */
    void useFlatType() { set (ParamIds::mode, 2.0f); }

    /** Prepares again so that settings made before it start without ramps or switch fades. */
    void reprepare (double rate = sampleRate) { processor.prepareToPlay (rate, blockSize); }

    /** Output over input level of a constant signal at the end of a render, in dB. */
    float settledGainDb (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int channel)
    {
        const auto last = in.getNumSamples() - 1;
        return toDb (out.getSample (channel, last) / in.getSample (channel, last));
    }

    CompressorEngine& engine() { return *processor.getEngine(); }
};

TEST_F (Engine, StaticCurveOfEachTypeAndKnee)
{
    constexpr float level = 0.5f, thresholdDb = -24.0f;
    for (int type = 0; type < 4; ++type)
    {
        for (const auto soft : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << (soft ? ", soft knee" : ", hard knee"));
            set (ParamIds::mode, (float) type);
            set (ParamIds::kneeHard, soft ? 1.0f : 0.0f);
            set (ParamIds::threshold, thresholdDb);
            reprepare();

            const auto in = lumo::test::constant (level, (int) (1.5 * sampleRate)); // the last type settles slowly
            const auto out = render (in);

            // the second type detects its own output: the gain settles where it agrees with that level
            const auto hardness = soft ? 0.0f : 1.0f;
            auto expected = GainComputer::computeGain (level, thresholdDb, type, hardness);
            if (type == 1)
                for (int i = 0; i < 50; ++i)
                    expected = GainComputer::computeGain (level * expected, thresholdDb - 2.0f, type, hardness);

            EXPECT_LT (toDb (expected), -3.0f);
            EXPECT_NEAR (settledGainDb (in, out, 0), toDb (expected), 0.05f);
            EXPECT_NEAR (settledGainDb (in, out, 1), toDb (expected), 0.05f);
            EXPECT_NEAR (processor.getGainReductionDb (0), toDb (expected), 0.05f);
        }
    }
}

TEST_F (Engine, SignalsBelowTheThresholdPassUnchanged)
{
    useFlatType();
    for (const auto soft : { false, true })
    {
        set (ParamIds::kneeHard, soft ? 1.0f : 0.0f);
        reprepare();
        const auto in = lumo::test::sine (1000.0, sampleRate, 24000, 0.02f); // -34 dBFS, threshold -18
        const auto out = render (in);
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (0, i), in.getSample (0, i), 1.0e-6f) << i;
        EXPECT_EQ (processor.getGainReductionDb (0), 0.0f);
    }
}

TEST_F (Engine, LongerReleaseRecoversMoreSlowly)
{
    const auto recoveryMs = [this] (float releaseMs) {
        set (ParamIds::releaseMs, releaseMs);
        reprepare();
        const auto drop = (int) (0.3 * sampleRate);
        auto in = lumo::test::constant (0.5f, drop + (int) sampleRate);
        for (int i = drop; i < in.getNumSamples(); ++i)
            in.setSample (0, i, 0.01f), in.setSample (1, i, 0.01f);
        const auto out = render (in);
        EXPECT_LT (toDb (out.getSample (0, drop - 1) / 0.5f), -6.0f);
        for (int i = drop; i < out.getNumSamples(); ++i)
            if (toDb (out.getSample (0, i) / 0.01f) > -0.5f)
                return (i - drop) / sampleRate * 1000.0;
        return 1.0e9;
    };
    const auto fast = recoveryMs (100.0f);
    const auto slow = recoveryMs (400.0f);
    EXPECT_GT (fast, 10.0);
    EXPECT_LT (fast, 100.0);
    EXPECT_NEAR (slow / fast, 4.0, 0.6);
}

TEST_F (Engine, LinkedChannelsShareTheGainAndDualMonoSeparatesThem)
{
    for (const auto dualMono : { false, true })
    {
        SCOPED_TRACE (dualMono ? "dual mono" : "linked");
        set (ParamIds::dualMono, dualMono ? 1.0f : 0.0f);
        reprepare();
        auto in = lumo::test::constant (0.5f, (int) (0.5 * sampleRate));
        for (int i = 0; i < in.getNumSamples(); ++i)
            in.setSample (1, i, 0.05f); // right 20 dB quieter, below the threshold
        const auto out = render (in);

        const auto leftDb = settledGainDb (in, out, 0);
        const auto rightDb = settledGainDb (in, out, 1);
        EXPECT_LT (leftDb, -5.0f);
        if (dualMono)
        {
            EXPECT_NEAR (rightDb, 0.0f, 1.0e-4f);
            EXPECT_NEAR (processor.getGainReductionDb (1), 0.0f, 1.0e-3f);
        }
        else
        {
            EXPECT_NEAR (rightDb, leftDb, 1.0e-3f);
            EXPECT_NEAR (processor.getGainReductionDb (1), processor.getGainReductionDb (0), 1.0e-3f);
        }
    }
}

TEST_F (Engine, SideChainHighPassMakesTheDetectorDeafToLowFrequencies)
{
    const auto reductionDb = [this] (double frequencyHz, float scHpfIndex) {
        set (ParamIds::scHpf, scHpfIndex);
        reprepare();
        render (lumo::test::sine (frequencyHz, sampleRate, (int) (0.5 * sampleRate), 0.5f));
        return processor.getGainReductionDb (0);
    };
    const auto lowOff = reductionDb (40.0, 0.0f);
    const auto lowFiltered = reductionDb (40.0, 241.0f); // 250 Hz
    EXPECT_LT (lowOff, -6.0f);
    EXPECT_GT (lowFiltered, lowOff + 6.0f);
    EXPECT_NEAR (reductionDb (4000.0, 241.0f), reductionDb (4000.0, 0.0f), 0.5f); // highs are still heard
}

TEST_F (Engine, MonoBlocksMatchTheLeftOfIdenticalStereo)
{
    const auto in = lumo::test::noise (7, 24000, 0.5f, 1);
    const auto run = [&] (int numChannels) {
        set (ParamIds::scHpf, 0.0f);
        set (ParamIds::threshold, -18.0f);
        reprepare();
        juce::AudioBuffer<float> audio (numChannels, in.getNumSamples());
        for (int c = 0; c < numChannels; ++c)
            audio.copyFrom (c, 0, in, 0, 0, in.getNumSamples());
        juce::AudioBuffer<float> first (audio.getArrayOfWritePointers(), numChannels, 0, 12000);
        juce::AudioBuffer<float> second (audio.getArrayOfWritePointers(), numChannels, 12000, 12000);
        lumo::test::renderInBlocks (processor, first, blockSize);
        // shared ramps must move once per sample, however many channels there are
        set (ParamIds::scHpf, 120.0f);
        set (ParamIds::threshold, -30.0f);
        lumo::test::renderInBlocks (processor, second, blockSize);
        return audio;
    };
    const auto mono = run (1);
    EXPECT_EQ (processor.getOutputLevelDb (0), processor.getOutputLevelDb (1)); // mono shows on both meters
    EXPECT_EQ (processor.getGainReductionDb (0), processor.getGainReductionDb (1));
    const auto stereo = run (2);
    for (int i = 0; i < in.getNumSamples(); ++i)
        ASSERT_NEAR (mono.getSample (0, i), stereo.getSample (0, i), 1.0e-6f) << i;
}

TEST_F (Engine, BlockSizeDoesNotChangeTheOutput)
{
    processor.prepareToPlay (sampleRate, blockSize); // defaults, every stage as it comes
    const auto in = lumo::test::noise (3, 48000, 0.7f);
    const auto reference = render (in, 64);
    for (const auto block : { 512, 20000 })
    {
        processor.prepareToPlay (sampleRate, blockSize);
        const auto out = render (in, block);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (c, i), reference.getSample (c, i), 1.0e-6f)
                    << block << " " << c << " " << i;
    }
}

TEST_F (Engine, LongBlocksAreSplitAndTheMetersShowTheLastPart)
{
    useFlatType();
    reprepare();
    auto in = lumo::test::constant (0.5f, 20000);
    for (int c = 0; c < 2; ++c)
        in.applyGain (c, 16384, 20000 - 16384, 0.01f); // the last part (8192 + 8192 + 3616) is 40 dB lower
    const auto before = processor.getMeterUpdateCount();
    const auto out = render (in, 20000);
    EXPECT_EQ (processor.getMeterUpdateCount(), before + 3);
    EXPECT_NEAR (processor.getOutputLevelDb (0), lumo::test::peakDb (out, 0, 16384), 1.0e-4f);
    EXPECT_NEAR (processor.getOutputLevelDb (1), lumo::test::peakDb (out, 1, 16384), 1.0e-4f);
    EXPECT_LT (processor.getOutputLevelDb (0), -30.0f);
    EXPECT_LT (out.getSample (0, 16383), 0.45f); // compressed all the way through the split
    EXPECT_GT (out.getSample (0, 16383), 0.1f);
}

TEST_F (Engine, PublishesThePeakOfTheBlock)
{
    useFlatType();
    reprepare();
    auto in = lumo::test::constant (0.0f, blockSize);
    in.setSample (0, 100, 0.01f);
    in.setSample (1, 200, -0.001f);
    render (in);
    EXPECT_NEAR (processor.getOutputLevelDb (0), -40.0f, 0.01f);
    EXPECT_NEAR (processor.getOutputLevelDb (1), -60.0f, 0.01f);
    EXPECT_EQ (processor.getGainReductionDb (0), 0.0f);
}

TEST_F (Engine, ChannelsBeyondTheSecondAreSilenced)
{
    auto in = lumo::test::noise (5, 4096, 0.5f, 4);
    juce::MidiBuffer midi;
    processor.processBlock (in, midi);
    EXPECT_EQ (lumo::test::peakDb (in, 2), -100.0f);
    EXPECT_EQ (lumo::test::peakDb (in, 3), -100.0f);
    EXPECT_GT (lumo::test::peakDb (in, 1), -10.0f);
}

TEST_F (Engine, TypeChangeDipsTheWetSignalForAboutTwentyMilliseconds)
{
    useFlatType();
    set (ParamIds::threshold, -40.0f);
    reprepare();
    render (lumo::test::constant (0.5f, (int) (0.5 * sampleRate))); // settled, heavily compressed
    const auto wet = render (lumo::test::constant (0.5f, blockSize)).getSample (0, blockSize - 1);
    ASSERT_LT (wet, 0.1f);

    set (ParamIds::mode, 3.0f); // the other flat type, so only the fade moves the output
    const auto out = render (lumo::test::constant (0.5f, 2048));
    const auto* left = out.getReadPointer (0);
    const auto loudest = std::max_element (left, left + 2048);
    EXPECT_NEAR (*loudest, 0.5f, 0.005f);               // the dry signal at the bottom of the dip
    EXPECT_NEAR (loudest - left, 480, 10);              // 10 ms down
    EXPECT_LT (left[1000], wet * 1.2f);                 // and 10 ms back up
    EXPECT_GT (left[240], 0.5f * (wet + 0.5f) - 0.05f); // half way down after 5 ms
}

TEST_F (Engine, SnapTakesEffectAtTheNextBlock)
{
    useFlatType();
    const auto firstGainDbAfterThresholdChange = [this] (bool snap) {
        set (ParamIds::threshold, -18.0f);
        reprepare();
        const auto in = lumo::test::constant (0.5f, (int) (0.3 * sampleRate));
        render (in);
        set (ParamIds::threshold, -40.0f);
        if (snap)
            processor.snapEngineToParameters();
        const auto out = render (lumo::test::constant (0.5f, blockSize));
        return toDb (out.getSample (0, 0) / 0.5f);
    };
    const auto settledAt40 = toDb (GainComputer::computeGain (0.5f, -40.0f, 2, 1.0f));
    EXPECT_NEAR (firstGainDbAfterThresholdChange (true), settledAt40, 0.05f); // no ramp
    EXPECT_GT (firstGainDbAfterThresholdChange (false), settledAt40 + 3.0f);  // the usual 25 ms ramp
}

TEST_F (Engine, SnapFromAnotherThreadNeverLandsInsideABlock)
{
    // run once under -fsanitize=thread: the request is an atomic flag, the snap itself runs on the audio thread
    auto in = lumo::test::noise (11, 48000, 0.5f);
    std::atomic<bool> done { false };
    std::thread messageThread ([&] {
        for (int i = 0; ! done.load(); ++i)
        {
            set (ParamIds::threshold, i % 2 == 0 ? -30.0f : -10.0f);
            processor.snapEngineToParameters();
            processor.setV3Enabled (i % 3 == 0);
            // what the meters and the developer panel read while audio runs
            juce::ignoreUnused (processor.getMeterUpdateCount(),
                                processor.getOutputLevelDb (1),
                                processor.getGainReductionDb (0),
                                processor.getAutoGainDebugText());
            std::this_thread::yield();
        }
    });
    for (int pass = 0; pass < 4; ++pass)
    {
        auto audio = in;
        lumo::test::renderInBlocks (processor, audio, 256);
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (audio));
    }
    done.store (true);
    messageThread.join();
}

TEST_F (Engine, SampleRateOfZeroIsTreatedAs44100)
{
    const auto in = lumo::test::noise (13, 22050, 0.8f);
    reprepare (44100.0);
    const auto expected = render (in);
    reprepare (0.0);
    const auto out = render (in);
    for (int i = 0; i < in.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (0, i), expected.getSample (0, i), 1.0e-6f) << i;
}

TEST_F (Engine, StaysStableAtLowSampleRates)
{
    // the detector's emphasis sits above the Nyquist frequency of 8 kHz audio for some types
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        set (ParamIds::mode, (float) type);
        reprepare (8000.0);
        const auto out = render (lumo::test::sine (1000.0, 8000.0, 8000, 0.5f));
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));
        EXPECT_LT (processor.getGainReductionDb (0), -1.0f);
        EXPECT_GT (processor.getGainReductionDb (0), -30.0f);
    }
}

TEST_F (Engine, AutomaticReleaseCompressesEveryTypeAndLetsGoAfterADrop)
{
    set (ParamIds::autoRelease, 1.0f);
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        set (ParamIds::mode, (float) type);
        reprepare();
        auto in = lumo::test::noise (17, (int) (2.0 * sampleRate), 0.7f);
        in.applyGain ((int) sampleRate, (int) sampleRate, 0.02f); // drops 37 dB half way
        const auto out = render (in);
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));
        const auto gains = lumo::test::gainDbOverTime (in, out, 0, (int) (0.1 * sampleRate));
        EXPECT_LT (gains[8], -3.0f);                  // compressing before the drop
        EXPECT_NEAR (gains.back(), gains[18], 0.05f); // fully released well after it
        EXPECT_NEAR (gains.back(), 0.0f, 0.3f);       // (the first type's input colour lifts noise a little)
    }
}

// A host or a state may lack any of the ids: each missing one must read its default, as an untouched control would.
TEST (EngineParameterFallbacks, AnEngineWithoutParametersSoundsLikeOneAtTheDefaults)
{
    // the trees start timers, which need a message manager; graphs are plain processors to hold them
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessorGraph withParameters, withoutParameters;
    juce::AudioProcessorValueTreeState defaults (withParameters, nullptr, "PARAMETERS", createParameterLayout());
    juce::AudioProcessorValueTreeState empty (withoutParameters, nullptr, "PARAMETERS", {});
    CompressorEngine atDefaults (defaults), withFallbacks (empty);

    constexpr int block = 512;
    atDefaults.prepare (48000.0, block);
    withFallbacks.prepare (48000.0, block);

    // loud enough for the default threshold, the limiter and the transformer to have work to do
    const auto in = lumo::test::noise (27, 48000, 0.9f);
    auto fromDefaults = in, fromFallbacks = in;
    juce::MidiBuffer midi;
    for (int start = 0; start < in.getNumSamples(); start += block)
    {
        const auto n = std::min (block, in.getNumSamples() - start);
        juce::AudioBuffer<float> a (fromDefaults.getArrayOfWritePointers(), 2, start, n);
        juce::AudioBuffer<float> b (fromFallbacks.getArrayOfWritePointers(), 2, start, n);
        atDefaults.process (a, midi);
        withFallbacks.process (b, midi);
    }

    EXPECT_LT (lumo::test::rmsDb (fromDefaults, 0), lumo::test::rmsDb (in, 0) - 1.0f) << "the defaults compress";
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (fromFallbacks.getSample (channel, i), fromDefaults.getSample (channel, i))
                << channel << " " << i;
}
} // namespace
