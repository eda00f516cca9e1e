/*
 * Checks the prepared processor from the PreparedProcessor fixture, which supplies processor,
 * render, sampleRate and blockSize. The tests cover its fixed identity and bus layouts, its
 * initial state, and what rendering audio does to the meters, the engine's developer flag and the
 * output level.
 */
#include "engine/ParameterIds.h"
#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::PreparedProcessor;

using Processor = PreparedProcessor;

TEST_F (Processor, ReportsItsIdentity)
{
    EXPECT_EQ (processor.getName(), "LUMO");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
}

TEST_F (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    // Accepted only when input and output are the same set and that set is mono or stereo. A
    // disabled bus on either side is refused.
    const std::tuple<Set, Set, bool> cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };
    for (const auto& [input, output, accepted] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        // The streamed descriptions name the failing case in the test output.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), accepted)
            << input.getDescription() << " -> " << output.getDescription();
    }
}

TEST_F (Processor, StartsWithTheCurrentFilterValuesMarked)
{
    EXPECT_EQ (static_cast<int> (processor.apvts.state.getProperty ("filterOffSentinelsVersion")), 1);
    EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMETERS_LUMO");
    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_TRUE (processor.areUiShortcutsEnabled());
}

TEST_F (Processor, ProcessesOutOfRangeDriveAndDualMonoValuesWithoutHarm)
{
    // Raw values outside the ranges reach the drift stage clamped.
    processor.apvts.getRawParameterValue (ParamIds::drive)->store (1.7f);
    processor.apvts.getRawParameterValue (ParamIds::dualMono)->store (0.5f);
    auto out = render (lumo::test::sine (1000.0, sampleRate, 4096));
    EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));
    processor.apvts.getRawParameterValue (ParamIds::drive)->store (-0.2f);
    out = render (lumo::test::sine (1000.0, sampleRate, 4096));
    EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));
}

TEST_F (Processor, HandsTheDeveloperSwitchOver)
{
    // The switch starts off in a freshly prepared processor.
    EXPECT_FALSE (processor.isV3Enabled());
    processor.setV3Enabled (true);
    EXPECT_TRUE (processor.isV3Enabled());
}

TEST_F (Processor, ReleaseResourcesLeavesTheMetersSilent)
{
    render (lumo::test::sine (1000.0, sampleRate, 4096, 0.9f));
    // A 0.9-amplitude sine drives both meters well away from rest, so the checks after
    // releaseResources prove a reset rather than an untouched state.
    EXPECT_GT (processor.getOutputLevelDb (0), -20.0f);
    EXPECT_LT (processor.getGainReductionDb (0), -1.0f);
    const auto count = processor.getMeterUpdateCount();

    processor.releaseResources();
    // Releasing publishes exactly one meter update: output reads the -100 dB floor and gain
    // reduction reads 0 on both channels.
    EXPECT_EQ (processor.getMeterUpdateCount(), count + 1);
    for (const auto channel : { 0, 1 })
    {
        EXPECT_EQ (processor.getOutputLevelDb (channel), -100.0f);
        EXPECT_EQ (processor.getGainReductionDb (channel), 0.0f);
    }
}

TEST_F (Processor, ShowsTheAutomaticGainAtRestAfterPrepare)
{
    // Right after prepare, both gains and targets are unity, input compensation is 0 dB and the
    // fast flag is 0.
    EXPECT_EQ (processor.getAutoGainDebugText(),
               "AG dbg\ngain L/R 1.000 / 1.000\ntarget L/R 1.000 / 1.000\ninput comp L/R 0.00 / 0.00 dB\nfast 0");
}

TEST_F (Processor, DeveloperSwitchReachesTheEngineAtOnce)
{
    processor.setV3Enabled (true);
    // setV3Enabled reaches the engine without any block being rendered.
    EXPECT_TRUE (processor.getEngine()->v3Enabled.load());
    // the processor's flag off while the engine's copy is still on: the flag alone arrives with the next block
    processor.setV3Enabled (false);
    // The engine's copy is forced on after the flag went off. One block of blockSize samples is
    // enough for processing to copy the flag back into the engine.
    processor.getEngine()->v3Enabled.store (true);
    render (lumo::test::sine (1000.0, sampleRate, blockSize));
    EXPECT_FALSE (processor.getEngine()->v3Enabled.load());
}

TEST_F (Processor, CompressesASineAboveTheThreshold)
{
    const auto in = lumo::test::sine (1000.0, sampleRate, 48000, 0.9f);
    const auto out = render (in);
    // Compares the RMS over the first 24000 samples of the 48000-sample render. The output must be
    // at least 3 dB quieter than the input.
    EXPECT_LT (lumo::test::rmsDb (out, 0, 24000) - lumo::test::rmsDb (in, 0, 24000), -3.0f);
    EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));
}
} // namespace
