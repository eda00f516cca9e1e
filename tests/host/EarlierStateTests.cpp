// A project saved by the build whose VST3 wrapper still added a bypass of its own beside bypassOn: it restores
// every value, and the wrapper's bypass that such a state carries in its private data changes nothing.

#include "HostStateLayers.h"
#include "HostedLumo.h"

namespace lumo::host
{
namespace
{

juce::MemoryBlock earlierState()
{
    juce::MemoryBlock state;
    juce::File (LUMO_SOURCE_DIR).getChildFile ("tests/host/saved-before-own-bypass.state").loadFileAsData (state);
    return state;
}

// what the state was saved with, every parameter off its default, as the plug-in shows them
const juce::StringArray savedSettings {
    "bypassOn=On",      "inputGain=3.50", "outputGain=-4.25", "releaseMs=250.00", "threshold=-27.50", "kneeHard=On",
    "detectorPeak=Off", "autoRelease=On", "autoGainOn=On",    "dualMono=On",      "mix=0.625",        "outputHpf=40",
    "outputLpf=12000",  "mode=1B",        "safeMode=Aggro",   "scHpf=120 Hz",     "depth=2.50",       "tilt=-1.75",
    "clarity=3.25",     "drive=0.400",    "detail=6.50",      "trafoOn=Off",
};

/** The wrapper's private data as it wrote it while it kept a bypass of its own. */
juce::MemoryBlock wrapperBypassData (bool isBypassed)
{
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", isBypassed, nullptr);
    juce::MemoryOutputStream out;
    privateData.writeToStream (out);
    return out.getMemoryBlock();
}

TEST_F (HostedLumo, AStateSavedWhileTheWrapperHadItsOwnBypassRestoresEveryValue)
{
    const auto state = earlierState();
    ASSERT_FALSE (state.isEmpty()) << "the saved state is missing";

    // the file is what it claims: our bypass on, the wrapper's own off in its private data
    const auto lumoState = lumoStateOf (state);
    ASSERT_NE (lumoState, nullptr);
    EXPECT_EQ (lumoState->getStringAttribute ("globalBypassOn"), "1");
    EXPECT_EQ (privateDataOf (componentOf (state)), wrapperBypassData (false));

    plugin->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (shownValues (*plugin), savedSettings);
    EXPECT_EQ (plugin->getBypassParameter()->getValue(), 1.0f) << "the host's bypass is on";
}

TEST_F (HostedLumo, TheWrappersOwnBypassInAnEarlierStateNeverOverridesOurs)
{
    struct Case
    {
        const char* globalBypassOn;
        bool wrapperBypass;
    };

    for (const auto& c : { Case { "1", false }, Case { "0", true } })
    {
        const auto isOurBypassOn = juce::String (c.globalBypassOn) == "1";
        SCOPED_TRACE (juce::String ("ours ") + c.globalBypassOn + ", the wrapper's " + (c.wrapperBypass ? "1" : "0"));

        auto lumoState = lumoStateOf (earlierState());
        ASSERT_NE (lumoState, nullptr);
        lumoState->setAttribute ("globalBypassOn", c.globalBypassOn);
        const auto edited = withLumoState (earlierState(), *lumoState);
        const auto state = withComponent (
            edited, withPrivateData (splitComponent (componentOf (edited)).ours, wrapperBypassData (c.wrapperBypass)));

        auto fresh = load();
        ASSERT_NE (fresh, nullptr);
        fresh->getBypassParameter()->setValue (isOurBypassOn ? 0.0f : 1.0f); // the restore has to move it
        fresh->setStateInformation (state.getData(), (int) state.getSize());

        auto expected = savedSettings;
        expected.set (0, isOurBypassOn ? "bypassOn=On" : "bypassOn=Off");
        EXPECT_EQ (shownValues (*fresh), expected);
    }
}

} // namespace
} // namespace lumo::host
