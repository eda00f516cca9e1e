// A host's process() call into the built plug-in makes no heap call, its VST3 wrapper included: every allocation and
// deallocation on the calling thread is counted around IAudioProcessor::process itself, with nothing of JUCE's
// hosting side inside the count.

#include "HostedLumo.h"
#include "ProcessCall.h"
#include "ThreadAllocations.h"

#include "engine/ParameterIds.h"

#include <cmath>
#include <thread>

namespace lumo::host
{
namespace
{

constexpr int preparedMaximum = 1024;

/** What a host's automation sends with one call: parameters moving in points across the block, the choices and a
    switch stepping on their way, and the bypass turning on or off every sixteen calls, in the middle of a block. */
class Automation
{
public:
    bool addTo (ProcessCall& call, int callIndex, int numSamples) const
    {
        const int offsets[] = { 0, numSamples / 2, numSamples - 1 };
        const auto pointsPerLane = numSamples >= 3 ? 3 : 1;
        auto added = true;

        for (size_t lane = 0; lane < ids.size(); ++lane)
            for (int point = 0; point < pointsPerLane; ++point)
                added = added
                        && call.addChange (ids[lane],
                                           offsets[point],
                                           0.5 + 0.5 * std::sin (0.37 * (callIndex * 3 + point) + (double) lane));

        if (callIndex % 16 == 0)
            added = added && call.addChange (bypass, numSamples / 2, (callIndex / 16) % 2 == 0 ? 1.0 : 0.0);

        return added;
    }

private:
    const std::vector<juce::uint32> ids {
        ProcessCall::parameterId (ParamIds::threshold), ProcessCall::parameterId (ParamIds::releaseMs),
        ProcessCall::parameterId (ParamIds::mix),       ProcessCall::parameterId (ParamIds::drive),
        ProcessCall::parameterId (ParamIds::tilt),      ProcessCall::parameterId (ParamIds::outputLpf),
        ProcessCall::parameterId (ParamIds::mode),      ProcessCall::parameterId (ParamIds::safeMode),
        ProcessCall::parameterId (ParamIds::trafoOn),   ProcessCall::parameterId (ParamIds::dualMono),
    };
    const juce::uint32 bypass = ProcessCall::parameterId (ParamIds::bypassOn);
};

class ProcessCallAllocations : public HostedLumo, public ::testing::WithParamInterface<int>
{
};

/** Where a run of process calls first did heap work, if it did. */
struct HeapCallsSeen
{
    int callIndex = -1;
    std::size_t allocations = 0, deallocations = 0;
    bool refused = false, badOutput = false;
};

/** Process calls on a thread of their own from its very first call, as on a host's audio thread started for the
    plug-in, each counted alone; the changes of each call are added before its count starts. Two calls in eight send
    silence, flagged so. */
HeapCallsSeen runOnFreshThread (ProcessCall& call, const Automation& automation, int numCalls, int numSamples)
{
    HeapCallsSeen seen;

    std::thread audioThread ([&] {
        for (int callIndex = 0; callIndex < numCalls && seen.callIndex < 0; ++callIndex)
        {
            if (! automation.addTo (call, callIndex, numSamples))
                seen.refused = true;

            call.sendSilence (callIndex % 8 >= 6); // a stopped track's input now and then, flagged silent

            std::size_t allocations = 0, deallocations = 0;
            auto processed = false;

            {
                const ScopedThreadAllocationCount count;
                processed = call.process (numSamples);
                allocations = count.allocations();
                deallocations = count.deallocations();
            }

            seen.refused = seen.refused || ! processed;
            seen.badOutput = ! call.outputIsFiniteAndNormal();

            if (allocations + deallocations > 0 || seen.refused || seen.badOutput)
                seen = { callIndex, allocations, deallocations, seen.refused, seen.badOutput };
        }
    });

    audioThread.join();
    return seen;
}

TEST_P (ProcessCallAllocations, AreNoneForAnyBlockSizeWithAutomationAndBypass)
{
    if (! ScopedThreadAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns the allocator in this build";

    // First the other layout, then this one: the host sets the new layout up between the plug-in's set-up for
    // processing and its activation, as JUCE's host and many others do.
    const auto numChannels = GetParam();
    {
        prepare (*plugin, 3 - numChannels, 48000.0, 256);
        ProcessCall before (*plugin, 3 - numChannels, 256);
        ASSERT_TRUE (before.process (256));
        plugin->releaseResources();
    }

    prepare (*plugin, numChannels, 48000.0, preparedMaximum);
    constexpr int longerThanPrepared = 3 * preparedMaximum + 7; // what a misbehaving host may send
    ProcessCall call (*plugin, numChannels, longerThanPrepared);
    ASSERT_TRUE (call.isReady());
    const Automation automation;

    for (const auto numSamples : { 1, 64, 512, preparedMaximum, longerThanPrepared })
    {
        const auto seen = runOnFreshThread (call, automation, 96, numSamples);
        EXPECT_EQ (seen.callIndex, -1) << "call " << seen.callIndex << " on " << numSamples << " samples and "
                                       << numChannels << " channels: " << seen.allocations << " allocations and "
                                       << seen.deallocations << " deallocations"
                                       << (seen.refused ? ", refused" : "") << (seen.badOutput ? ", bad output" : "");
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts,
                          ProcessCallAllocations,
                          ::testing::Values (1, 2),
                          [] (const auto& testInfo) { return testInfo.param == 1 ? "Mono" : "Stereo"; });

TEST_F (HostedLumo, ProcessCallCountSeesWhatThePlugInAllocatesInsideTheCall)
{
    // The count must reach into the loaded LUMO.vst3, whose heap calls go through its own dynamic links. Here the
    // plug-in makes a text in the middle of a process call: the host reads a program name while the wrapper reads
    // the call's parameter changes, and the plug-in builds the name on its side.
    if (! ScopedThreadAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns the allocator in this build";

    prepare (*plugin, 2, 48000.0, 512);
    ProcessCall call (*plugin, 2, 512);
    ASSERT_TRUE (call.isReady());
    ASSERT_TRUE (call.readProgramName());
    ASSERT_TRUE (call.process (512));

    auto nameRead = false;
    call.setWhileChangesAreRead ([&] { nameRead = call.readProgramName(); });
    std::size_t allocations = 0, deallocations = 0;

    {
        const ScopedThreadAllocationCount count;
        ASSERT_TRUE (call.process (512));
        allocations = count.allocations();
        deallocations = count.deallocations();
    }

    ASSERT_TRUE (nameRead);
    EXPECT_GE (allocations, 1u) << "the plug-in's text was made without a counted allocation";
    EXPECT_GE (deallocations, 1u) << "the plug-in's text was freed without a counted deallocation";
}

} // namespace
} // namespace lumo::host
