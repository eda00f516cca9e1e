/*
 * Runs the prepared processor under an allocation counter at block sizes from 1 to 20000 samples,
 * on stereo and then mono buffers. It requires that no processBlock call allocates. Each parameter
 * change is set and snapped into the engine before the counter exists, so only processing is
 * counted.
 */
#include "engine/ParameterIds.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::PreparedProcessor;

struct BlockCase
{
    int blockSize;
    std::string name;
};

void PrintTo (const BlockCase& blockCase, std::ostream* os) { *os << blockCase.blockSize << " samples"; }

class AudioThreadAllocation : public PreparedProcessor, public ::testing::WithParamInterface<BlockCase>
{};

TEST_P (AudioThreadAllocation, ProcessingAllocatesNothingOncePrepared)
{
    const auto block = GetParam().blockSize;
    // The signal is at least 4096 samples and three blocks long, so 20000-sample blocks run three
    // times over 60000 samples, and 1-sample blocks run 4096 times.
    const auto in = lumo::test::noise (21, std::max (block * 3, 4096), 0.8f);
    juce::MidiBuffer midi;

    // settings that each take a different path: link changes, automatic release, type and mode switches
    const std::pair<const char*, float> changes[] = {
        { ParamIds::autoRelease, 1.0f }, { ParamIds::dualMono, 1.0f }, { ParamIds::mode, 3.0f },
        { ParamIds::scHpf, 80.0f },      { ParamIds::safeMode, 2.0f }, { ParamIds::detectorPeak, 0.0f },
        { ParamIds::mode, 1.0f },        { ParamIds::dualMono, 0.0f },
    };
    for (const auto numChannels : { 2, 1 })
    {
        for (const auto& [id, value] : changes)
        {
            set (id, value); // outside the counted region: the host changes a parameter between blocks
            processor.snapEngineToParameters();
            juce::AudioBuffer<float> audio (numChannels, in.getNumSamples());
            for (int c = 0; c < numChannels; ++c)
                audio.copyFrom (c, 0, in, c, 0, in.getNumSamples());

            lumo::test::AllocationCounter counter;
            // Only whole blocks are processed, and a shorter tail at the end of the signal is left
            // out.
            for (int start = 0; start + block <= audio.getNumSamples(); start += block)
            {
                // This buffer refers to audio's channels from start on, so each block is processed
                // in place in the copied signal.
                juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), numChannels, start, block);
                processor.processBlock (part, midi);
            }
            // The ASSERT stops at the first setting that allocated, naming that parameter and the
            // channel count.
            ASSERT_EQ (counter.count(), 0u) << id << " on " << numChannels << " channel(s)";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes,
                          AudioThreadAllocation,
                          ::testing::Values (BlockCase { 1, "one" },
                                             BlockCase { 64, "n64" },
                                             BlockCase { 511, "n511" },
                                             BlockCase { 8192, "n8192" },
                                             BlockCase { 8193, "n8193" },
                                             BlockCase { 20000, "n20000" }),
                          [] (const ::testing::TestParamInfo<BlockCase>& testInfo) { return testInfo.param.name; });
} // namespace
