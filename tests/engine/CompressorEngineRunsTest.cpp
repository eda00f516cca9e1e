/*
 * runsCases lists the settings and the timed parameter changes. render builds a fresh processor
 * for one case, applies those changes segment by segment, and gathers the samples, the per-block
 * meter readings and the per-segment debug text. The first test compares two such renders exactly.
 * The second test reuses the same cases to check that processBlock makes no allocation at block
 * sizes of 1, 64, 511 and 8193.
 */
#include "engine/ParameterIds.h"
#include "plugin/LUMOAudioProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <vector>

// A block in which no ramp moves runs stage by stage over runs of samples; any other block runs sample by sample.
// Both must give the same output, meters and diagnostic text: each setting here is rendered twice, once with the
// runs and once without, through parameter changes that move ramps, start fades and crossfades, switch types,
// link and unlink, so that blocks of both kinds alternate.

namespace
{
constexpr double sampleRate = 48000.0;

// One timed parameter change: before the first block of segment atSegment, id is set to value,
// given in the parameter's own units and normalised by render's set.
struct Change
{
    int atSegment;
    const char* id;
    float value;
};

// One rendering setup: settings are applied before the prepare and changes during the render, and
// blockSize splits each 2400-sample segment, with the last block of a segment taking the
// remainder.
struct RunsCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    std::vector<Change> changes;
    int numChannels = 2;
    int blockSize = 512;
    bool isOutputColourOn = false;
};

// Six cases; only the second turns isOutputColourOn on, and the last runs the same changes on a
// mono layout.
std::vector<RunsCase> runsCases()
{
    using namespace ParamIds;
    // Plain values, not normalised ones: for example, safeMode 2 picks the third of its three
    // choices.
    const std::vector<std::pair<const char*, float>> everyStage {
        { drive, 0.7f },      { trafoOn, 1.0f },       { depth, 3.0f },      { tilt, -2.0f },
        { clarity, 4.0f },    { detail, 5.0f },        { autoGainOn, 1.0f }, { autoRelease, 1.0f },
        { outputHpf, 30.0f }, { outputLpf, 16000.0f }, { safeMode, 2.0f },   { mix, 0.8f },
    };
    // Entries sharing a segment (5, 7 and 25) land together before one block, the last change is
    // at segment 26 of the 28 rendered, and bypassOn goes on at 20 and off at 21 so bypass is
    // switched both ways.
    const std::vector<Change> throughEverything {
        { 1, threshold, -30.0f },   { 2, releaseMs, 400.0f }, { 3, mode, 2.0f },       { 4, dualMono, 1.0f },
        { 5, tilt, 5.0f },          { 5, clarity, -3.0f },    { 6, detail, 8.0f },     { 7, outputHpf, 0.0f },
        { 7, outputLpf, 20001.0f }, { 8, drive, 0.2f },       { 9, trafoOn, 0.0f },    { 10, autoRelease, 0.0f },
        { 11, scHpf, 100.0f },      { 12, safeMode, 0.0f },   { 13, mode, 1.0f },      { 14, dualMono, 0.0f },
        { 15, detectorPeak, 0.0f }, { 16, kneeHard, 1.0f },   { 17, inputGain, 4.0f }, { 18, outputGain, -3.0f },
        { 19, mix, 0.5f },          { 20, bypassOn, 1.0f },   { 21, bypassOn, 0.0f },  { 22, mode, 3.0f },
        { 23, autoRelease, 1.0f },  { 24, detail, 0.0f },     { 25, depth, 0.0f },     { 25, tilt, 0.0f },
        { 25, clarity, 0.0f },      { 26, threshold, -8.0f },
    };
    // Block sizes 512, 333 and 97 leave remainders of 352, 69 and 72 at the end of each segment,
    // so every case mixes full and short blocks.
    return {
        { "defaults", {}, {} },
        { "every stage, then every parameter", everyStage, throughEverything, 2, 512, true },
        { "defaults, then every parameter", {}, throughEverything, 2, 333 },
        { "every stage in odd blocks", everyStage, {}, 2, 97 },
        { "every stage, dual mono",
          [everyStage] {
              // Starts dual mono in the fourth type, then unlinks at segment 4.
              auto s = everyStage;
              s.push_back ({ dualMono, 1.0f });
              s.push_back ({ mode, 3.0f });
              return s;
          }(),
          { { 4, dualMono, 0.0f } } },
        { "every stage, mono", everyStage, throughEverything, 1, 512 },
    };
}

struct Render
{
    std::vector<float> samples;  // channels one after the other
    std::vector<float> readings; // per block: output levels and reductions
    juce::StringArray debugTexts;
};

/** The engine alone, with a fixed drift (the processor's own is random), in segments of 2400 samples. */
Render render (const RunsCase& runsCase, const juce::AudioBuffer<float>& in, bool withRuns)
{
    // A fresh processor for each render, so both renders of a case start from the same state.
    LUMOAudioProcessor processor;
    if (runsCase.numChannels == 1)
        processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
    // Converts a plain value to the normalised position the parameter stores; for example, mode 3
    // becomes 1.0, which the layout test reads back as 3.
    const auto set = [&processor] (const char* id, float value) {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    for (const auto& [id, value] : runsCase.settings)
        set (id, value);
    // The settings are in place before the prepare, and the stage runs and v3Enabled are chosen
    // after it but before any block.
    processor.prepareToPlay (sampleRate, runsCase.blockSize);
    auto& engine = *processor.getEngine();
    engine.setStageRunsEnabled (withRuns);
    engine.v3Enabled.store (runsCase.isOutputColourOn);
    // Entries 0 up to releaseTime cycle through 0.9993, 1.0 and 1.0007 ((entry % 3 - 1) times
    // 0.0007, plus one), and the threshold offset is then set to 0.01, so both renders hear
    // identical drift.
    DriftSnapshot drift;
    for (size_t entry = 0; entry <= DriftSnapshot::releaseTime; ++entry)
        drift.values[entry] = 1.0f + 0.0007f * (float) ((int) entry % 3 - 1);
    drift.values[DriftSnapshot::thresholdOffsetDb] = 0.01f;
    engine.driftSnapshot = drift;

    // Each render works on its own copy, so the shared input stays untouched for the second render
    // and later cases.
    juce::AudioBuffer<float> audio (runsCase.numChannels, in.getNumSamples());
    for (int c = 0; c < runsCase.numChannels; ++c)
        audio.copyFrom (c, 0, in, c, 0, in.getNumSamples());

    Render result;
    juce::MidiBuffer midi;
    constexpr int segmentLength = 2400;
    for (int start = 0, segment = 0; start < audio.getNumSamples(); start += segmentLength, ++segment)
    {
        // Changes are applied before the first block of their segment, so they always meet a block
        // boundary.
        for (const auto& change : runsCase.changes)
            if (change.atSegment == segment)
                set (change.id, change.value);
        const auto segmentEnd = std::min (start + segmentLength, audio.getNumSamples());
        for (int block = start; block < segmentEnd; block += runsCase.blockSize)
        {
            const auto length = std::min (runsCase.blockSize, segmentEnd - block);
            // part points into audio at offset block, so the engine processes in place and audio
            // holds the output afterwards.
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), runsCase.numChannels, block, length);
            engine.process (part, midi);
            // Always reads both meter channels, even for mono, giving four readings per block:
            // level then reduction for channel 0, then the same for channel 1.
            for (size_t c = 0; c < 2; ++c)
            {
                result.readings.push_back (engine.readings.outputLevelDb[c].load());
                result.readings.push_back (engine.readings.gainReductionDb[c].load());
            }
        }
        // One debug text per segment, taken after its last block.
        result.debugTexts.add (engine.getAutoGainDebugText());
    }
    // Channels are appended one after another; for example, stereo gives 67200 left samples
    // followed by 67200 right.
    for (int c = 0; c < runsCase.numChannels; ++c)
        result.samples.insert (
            result.samples.end(), audio.getReadPointer (c), audio.getReadPointer (c) + audio.getNumSamples());
    return result;
}
} // namespace

TEST (CompressorEngineRuns, BlocksRunStageByStageSoundAsSampleBySample)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // 28 segments of 2400 samples, one for each segment index that render walks.
    auto in = lumo::test::noise (17, 2400 * 28, 0.4f);
    // loud passages and near-silence, so the compressor, the limiter and the Detail stage all move
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            in.setSample (c,
                          i,
                          in.getSample (c, i)
                              * ((i / 3000) % 3 == 0   ? 2.5f
                                 : (i / 3000) % 3 == 1 ? 0.01f
                                                       : 0.6f));

    // render copies the input, so in is reused unchanged for every case and both renders.
    for (const auto& runsCase : runsCases())
    {
        SCOPED_TRACE (runsCase.name);
        const auto withRuns = render (runsCase, in, true);
        const auto sampleBySample = render (runsCase, in, false);
        ASSERT_EQ (withRuns.samples.size(), sampleBySample.samples.size());
        auto mismatches = 0;
        for (size_t i = 0; i < withRuns.samples.size(); ++i)
        {
            const auto a = withRuns.samples[i], b = sampleBySample.samples[i];
            // switched-off output filters leave a zero as it is, where their arithmetic may turn -0 into +0
            const auto isSame = std::memcmp (&a, &b, sizeof (float)) == 0 || (a == 0.0f && b == 0.0f);
            // Every mismatch is counted, but only the first three are reported.
            if (! isSame && mismatches++ < 3)
                ADD_FAILURE() << "sample " << i << ": " << a << " in runs, " << b << " sample by sample";
        }
        EXPECT_EQ (mismatches, 0);
        // Readings are compared element by element with float equality, so the meters must match
        // exactly as well.
        EXPECT_EQ (withRuns.readings, sampleBySample.readings);
        EXPECT_EQ (withRuns.debugTexts, sampleBySample.debugTexts);
    }
}

// Each case and block size gets a fresh processor, prepared for that block size before the counter
// starts, so only the processBlock calls are counted.
TEST (CompressorEngineRuns, RunsAllocateNothing)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto in = lumo::test::noise (23, 24000, 0.8f);
    juce::MidiBuffer midi;
    for (const auto& runsCase : runsCases())
        for (const auto block : { 1, 64, 511, 8193 })
        {
            SCOPED_TRACE (testing::Message() << runsCase.name << ", blocks of " << block);
            LUMOAudioProcessor processor;
            if (runsCase.numChannels == 1)
                processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } });
            for (const auto& [id, value] : runsCase.settings)
            {
                auto* parameter = processor.apvts.getParameter (id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
            processor.setV3Enabled (runsCase.isOutputColourOn);
            processor.prepareToPlay (sampleRate, block);
            juce::AudioBuffer<float> audio (runsCase.numChannels, in.getNumSamples());
            for (int c = 0; c < runsCase.numChannels; ++c)
                audio.copyFrom (c, 0, in, c, 0, in.getNumSamples());

            lumo::test::AllocationCounter counter;
            // Only whole blocks are sent: 8193 gives two blocks of the 24000 samples and 511 gives
            // 46, and the remainder is skipped.
            for (int start = 0; start + block <= audio.getNumSamples(); start += block)
            {
                juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), runsCase.numChannels, start, block);
                processor.processBlock (part, midi);
            }
            ASSERT_EQ (counter.count(), 0u);
        }
}
