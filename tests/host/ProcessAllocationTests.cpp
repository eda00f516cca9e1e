// A host's process() call into the built plug-in makes no heap call, its VST3 wrapper included: every allocation and
// deallocation on the calling thread is counted around IAudioProcessor::process itself, with nothing of JUCE's
// hosting side inside the count.

#include "HostedLumo.h"
#include "ProcessCall.h"
#include "ThreadAllocations.h"

#include <thread>

namespace lumo::host
{
namespace
{

constexpr int preparedMaximum = 1024;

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
HeapCallsSeen runOnFreshThread (ProcessCall& call, const AutomationLanes& automation, int numCalls, int numSamples)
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
    const AutomationLanes automation;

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
    // The count must reach into the loaded LUMO.vst3, whose heap calls come to this program's counting replacements
    // only through the dynamic linker. Here the plug-in makes a text in the middle of a process call: the host reads
    // a program name while the wrapper reads the call's parameter changes, and the plug-in builds the name on its
    // side, as a juce::String.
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
