/*
 * Exercises the processor's two A/B slots through a prepared-processor fixture: which slot is
 * live, each slot's stored state blob, its preset name, dirty flag and captured base of normalised
 * values. Tests move the live parameters with set(), then switch, copy, load, reset or set slot
 * info, and read back both the live values and the parked slot's blob through the shared helpers.
 * The tests expect the bypass parameter to stay out of every slot blob and to stay where it is
 * through a switch, a copy onto the live slot and a reset. The last test builds its own processor
 * under a scoped home folder, so preset files can be created and deleted.
 */
#include "state/AbSlots.h"

#include "engine/ParameterIds.h"
#include "state/PresetManager.h"
#include "tests/state/StateHelpers.h"
#include "tests/support/PreparedProcessor.h"
#include "tests/support/ScopedHome.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using lumo::test::hasParamNode;
using lumo::test::paramInBlob;
using lumo::test::realValue;
using lumo::test::slotBlob;

class AbSlotOperations : public lumo::test::PreparedProcessor
{
protected:
    // Maps a real value onto the parameter's 0..1 range, the form in which slot bases hold their
    // values.
    float normalised (const char* id, float real) const
    {
        return processor.apvts.getParameter (id)->convertTo0to1 (real);
    }

    /** A blob of the live tree with one value changed, as another instance or the clipboard would hand it over. */
    juce::MemoryBlock blobWith (const char* id, float value, const juce::Identifier& type = "PARAMETERS_LUMO")
    {
        auto tree = processor.apvts.copyState();
        // Only the child whose id property matches gets its value property changed; an id not in
        // the tree leaves the copy as it was.
        for (auto child : tree)
            if (child.getProperty ("id").toString() == id)
                child.setProperty ("value", value, nullptr);
        // Rewrapping the children under a chosen type lets a test hand over a tree of another
        // type, which loading must refuse.
        juce::ValueTree typed (type);
        typed.copyPropertiesAndChildrenFrom (tree, nullptr);
        juce::MemoryBlock blob;
        writeTreeToBlob (typed, blob);
        return blob;
    }
};

// A fresh processor stores slot B as a byte-for-byte copy of slot A, and the stored tree leaves
// out both the isStateA marker and the bypass node that the live state carries.
TEST_F (AbSlotOperations, AFreshInstanceHoldsTwoCopiesOfTheDefaultsWithALive)
{
    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_TRUE ((bool) processor.apvts.state.getProperty ("isStateA"));
    EXPECT_EQ ((int) processor.apvts.state.getProperty ("filterOffSentinelsVersion"), 1);

    const auto blobA = slotBlob (processor, 0);
    const auto blobB = slotBlob (processor, 1);
    EXPECT_FALSE (blobA.isEmpty());
    EXPECT_EQ (blobA, blobB);

    // The fresh state also records filterOffSentinelsVersion 1, and this check shows the stored
    // slot tree keeps it.
    const auto tree = readTreeFromBlock (blobB);
    EXPECT_FALSE (tree.hasProperty ("isStateA"));
    EXPECT_EQ ((int) tree.getProperty ("filterOffSentinelsVersion"), 1);
    EXPECT_FALSE (hasParamNode (tree, ParamIds::bypassOn));
    EXPECT_FLOAT_EQ (lumo::test::paramInTree (tree, ParamIds::threshold), -18.0f);

    for (const auto slot : { 0, 1 })
    {
        EXPECT_EQ (processor.getSlotPresetName (slot), "Factory/Default");
        EXPECT_FALSE (processor.isSlotDirty (slot));
        EXPECT_FALSE (processor.hasSlotBase (slot));
    }
}

// Slot A's -30 stays behind: the first switch loads B's default -18 and captures it as B's base,
// so B starts clean.
TEST_F (AbSlotOperations, TheFirstVisitOfSlotBStartsFromTheDefaultsWithACleanBase)
{
    set (ParamIds::threshold, -30.0f);
    processor.switchToSlotB();

    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("isStateA"));
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -18.0f);
    EXPECT_TRUE (processor.hasSlotBase (1));
    EXPECT_FALSE (processor.isSlotDirty (1));
    // Index 2 of the tracked list is the threshold, so B's base holds the normalised -18.
    EXPECT_FLOAT_EQ (processor.getSlotBaseValue (1, 2), normalised (ParamIds::threshold, -18.0f));
    EXPECT_FALSE (processor.isDirtySuppressed());

    set (ParamIds::threshold, -25.0f);
    processor.switchToSlotB(); // already live: nothing happens
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -25.0f);
    // The earlier switch stored A's -30 in slot A's blob before it loaded B.
    EXPECT_FLOAT_EQ (paramInBlob (slotBlob (processor, 0), ParamIds::threshold), -30.0f);
}

TEST_F (AbSlotOperations, SwitchingBackAndForthKeepsEachSlotsValuesButNeverMovesTheBypass)
{
    // every slot parameter away from its default, so a value left behind by the switch shows
    std::map<juce::String, float> slotA;
    // Parameters whose default lies above the middle of the range go to 0.3 and the rest to 0.7,
    // so every value differs from its default.
    for (const auto* id : ParamIds::tracked)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.3f : 0.7f);
        slotA[id] = realValue (processor, id);
    }
    set (ParamIds::bypassOn, 1.0f);

    processor.switchToSlotB();
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -18.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::bypassOn), 1.0f);
    set (ParamIds::threshold, -10.0f);
    set (ParamIds::bypassOn, 0.0f);

    processor.switchToSlotA();
    EXPECT_TRUE (processor.isSlotALive());
    // Exact equality, not FLOAT_EQ: switching back must return A's stored values unchanged.
    for (const auto& [id, value] : slotA)
        EXPECT_EQ (realValue (processor, id.toRawUTF8()), value) << id;
    // The bypass keeps the 0 set while B was live, and B's blob has no bypass node that could
    // carry it.
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::bypassOn), 0.0f);
    EXPECT_FALSE (hasParamNode (readTreeFromBlock (slotBlob (processor, 1)), ParamIds::bypassOn));

    processor.switchToSlotB();
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -10.0f);
    // B's own values come back: its -10 threshold and its untouched default mix of 1.0.
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::mix), 1.0f);
}

// A's base is taken before B is given a -5 threshold, so if a switch compared A's base with the
// incoming B values, A would read dirty.
TEST_F (AbSlotOperations, SwitchingNeverJudgesTheOutgoingSlotAgainstTheIncomingValues)
{
    processor.captureSlotBase (0);
    ASSERT_TRUE (processor.loadSlotState (1, blobWith (ParamIds::threshold, -5.0f)));

    processor.switchToSlotB();
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -5.0f);

    processor.switchToSlotA();
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_FALSE (processor.isSlotDirty (1));
}

TEST_F (AbSlotOperations, CopyingCarriesValuesNameFlagAndBaseWithClampedIndices)
{
    const auto untouchedB = slotBlob (processor, 1);
    // Copying a slot onto itself still reports success and leaves the other slot's blob byte for
    // byte as it was.
    EXPECT_TRUE (processor.copySlot (0, 0));
    EXPECT_EQ (slotBlob (processor, 1), untouchedB);

    processor.setSlotPresetName (1, "User/Other");
    processor.captureSlotBase (0);
    set (ParamIds::threshold, -30.0f);
    ASSERT_TRUE (processor.isSlotDirty (0));

    // The indices clamp into range: -3 becomes slot 0 and 7 becomes slot 1.
    EXPECT_TRUE (processor.copySlot (-3, 7)); // A onto B
    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_FLOAT_EQ (paramInBlob (slotBlob (processor, 1), ParamIds::threshold), -30.0f);
    EXPECT_EQ (processor.getSlotPresetName (1), processor.getSlotPresetName (0));
    // The dirty flag travels with the copy, since A was made dirty just above.
    EXPECT_TRUE (processor.isSlotDirty (1));
    EXPECT_TRUE (processor.hasSlotBase (1));
    // The whole base is copied, position by position, not just the flag that says one exists.
    for (int i = 0; i < numTrackedParams; ++i)
        EXPECT_EQ (processor.getSlotBaseValue (1, i), processor.getSlotBaseValue (0, i)) << i;
}

TEST_F (AbSlotOperations, CopyingOntoTheLiveSlotAppliesItAtOnceAndKeepsTheBypass)
{
    // B receives -7 while A is live; copying B onto A must then load -7 into the live parameters
    // at once while the live bypass stays on.
    ASSERT_TRUE (processor.loadSlotState (1, blobWith (ParamIds::threshold, -7.0f)));
    set (ParamIds::bypassOn, 1.0f);

    EXPECT_TRUE (processor.copySlot (1, 0));
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -7.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::bypassOn), 1.0f);
    EXPECT_TRUE (processor.isSlotALive());
}

TEST_F (AbSlotOperations, LoadingRefusesAnythingButOurOwnTreeAndStripsTheBypass)
{
    const auto before = slotBlob (processor, 1);
    // Eighteen plain bytes that do not form a stored tree.
    juce::MemoryBlock notXml ("not a block at all", 18);
    EXPECT_FALSE (processor.loadSlotState (1, blobWith (ParamIds::threshold, -5.0f, "OTHER_PLUGIN")));
    EXPECT_FALSE (processor.loadSlotState (1, notXml));
    EXPECT_FALSE (processor.loadSlotState (1, {}));
    // None of the three refused loads changed B's blob.
    EXPECT_EQ (slotBlob (processor, 1), before);

    EXPECT_TRUE (processor.loadSlotState (1, blobWith (ParamIds::bypassOn, 1.0f)));
    const auto stored = slotBlob (processor, 1);
    // The bypass node is dropped before storing, whatever the incoming blob held.
    EXPECT_FALSE (hasParamNode (readTreeFromBlock (stored), ParamIds::bypassOn));
    EXPECT_FALSE (processor.isValidStateBlob (blobWith (ParamIds::threshold, -5.0f, "OTHER_PLUGIN")));
}

TEST_F (AbSlotOperations, ResettingTheParkedSlotLeavesTheLiveValuesAlone)
{
    set (ParamIds::threshold, -30.0f);
    ASSERT_TRUE (processor.copySlot (0, 1));
    // Marks B dirty with a base of 21 values, one per tracked parameter, so the reset has a flag,
    // a name and a base to clear.
    processor.setSlotInfo (1, "Factory/Default", true, true, std::vector<float> (21, 0.5f));
    set (ParamIds::threshold, -25.0f);

    // Resetting the parked B rewrites only its blob; the live -25 stays.
    EXPECT_TRUE (processor.resetSlotToDefaults (1));
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -25.0f);
    EXPECT_FLOAT_EQ (paramInBlob (slotBlob (processor, 1), ParamIds::threshold), -18.0f);
    EXPECT_EQ (processor.getSlotPresetName (1), "Factory/Default");
    EXPECT_FALSE (processor.isSlotDirty (1));
    EXPECT_FALSE (processor.hasSlotBase (1));
    EXPECT_TRUE (processor.getSlotBaseString (1).isEmpty());

    processor.switchToSlotB(); // the first visit takes the defaults as a fresh base
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -18.0f);
    EXPECT_TRUE (processor.hasSlotBase (1));
    EXPECT_FALSE (processor.isSlotDirty (1));
}

TEST_F (AbSlotOperations, ResettingTheLiveSlotMakesTheDefaultsItsBase)
{
    set (ParamIds::threshold, -30.0f);
    set (ParamIds::outputLpf, 5000.0f);
    set (ParamIds::bypassOn, 1.0f);
    processor.setSlotPresetName (0, "User/Mine");

    // Resetting the live A loads the defaults into the live parameters, keeps the bypass on,
    // renames the slot to Factory/Default and captures the defaults as a clean base.
    EXPECT_TRUE (processor.resetSlotToDefaults (0));
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -18.0f);
    // 20001 is the low-pass default, which the change tracker shows as OFF.
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::outputLpf), 20001.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::bypassOn), 1.0f);
    EXPECT_TRUE (processor.hasSlotBase (0));
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_EQ (processor.getSlotPresetName (0), "Factory/Default");
    EXPECT_FLOAT_EQ (processor.getSlotBaseValue (0, 2), normalised (ParamIds::threshold, -18.0f));
}

TEST_F (AbSlotOperations, SlotInfoClampsBaseValuesAndFillsTheRestWithZero)
{
    // The name is trimmed and the base values clamp to 0..1, so 2 reads 1, -1 reads 0 and NaN
    // reads 0; the positions not given read 0.
    processor.setSlotInfo (1, "  Factory/Default ", true, true, { 2.0f, -1.0f, 0.5f, 0.25f, std::nanf ("") });
    EXPECT_EQ (processor.getSlotPresetName (1), "Factory/Default");
    EXPECT_TRUE (processor.isSlotDirty (1));
    EXPECT_TRUE (processor.hasSlotBase (1));
    const float expected[] = { 1.0f, 0.0f, 0.5f, 0.25f, 0.0f };
    for (int i = 0; i < numTrackedParams; ++i)
        EXPECT_EQ (processor.getSlotBaseValue (1, i), i < 5 ? expected[i] : 0.0f) << i;

    std::vector<float> values;
    // Slot index 7 clamps to slot 1, whose first base value is the clamped 1.0, and the vector is
    // filled with all 21 values.
    processor.getSlotBaseValues (7, values);
    EXPECT_EQ (values.size(), 21u);
    EXPECT_EQ (values[0], 1.0f);

    // A blank name leaves Factory/Default in place, and a false base flag with no values clears
    // the base and its text.
    processor.setSlotInfo (1, "   ", false, false, {});
    EXPECT_EQ (processor.getSlotPresetName (1), "Factory/Default");
    EXPECT_FALSE (processor.isSlotDirty (1));
    EXPECT_FALSE (processor.hasSlotBase (1));
    EXPECT_TRUE (processor.getSlotBaseString (1).isEmpty());
}

TEST_F (AbSlotOperations, TheLiveSlotsStateIncludesAKnobMoveAtOnce)
{
    // The live slot's blob reflects the knob move without any switch or capture.
    set (ParamIds::threshold, -12.5f);
    EXPECT_FLOAT_EQ (paramInBlob (slotBlob (processor, 0), ParamIds::threshold), -12.5f);
    juce::MemoryBlock blob;
    processor.captureLiveState (blob);
    EXPECT_FLOAT_EQ (paramInBlob (blob, ParamIds::threshold), -12.5f);
}

// A name given to setSlotInfo stays only when the preset manager resolves it to an existing file;
// otherwise it falls back to Factory/Default.
TEST (AbSlots, SlotInfoKeepsANameOnlyWhenItsPresetFileExists)
{
    lumo::test::ScopedHome home; // the factory preset is deleted below
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    auto& presets = *processor.getPresetManager();
    // A minimal user preset file, so that User/Mine and the bare Mine resolve to a real file.
    ASSERT_TRUE (presets.getUserFolder().getChildFile ("Mine.zol").replaceWithText ("<PARAMETERS_LUMO/>"));

    struct NameCase
    {
        const char* given;
        const char* stored;
    };
    const NameCase cases[] = {
        { "User/Mine", "User/Mine" },
        { "User/Missing", "Factory/Default" },
        { "User/../Factory/Default", "Factory/Default" }, // refused by the store, not followed
        { " Mine ", "Mine" },                             // trimmed; a bare name of an existing user preset stays
        { "Other", "Factory/Default" },
    };
    // Each case overwrites slot 1's name from the case before it.
    for (const auto& c : cases)
    {
        processor.setSlotInfo (1, c.given, false, false, {});
        EXPECT_EQ (processor.getSlotPresetName (1), c.stored) << c.given;
    }

    // With the factory default file gone as well, the fallback becomes the bare Default.
    ASSERT_TRUE (presets.resolvePresetFile ("Factory/Default").deleteFile());
    processor.setSlotInfo (1, "User/Missing", false, false, {});
    EXPECT_EQ (processor.getSlotPresetName (1), "Default");
}
} // namespace
