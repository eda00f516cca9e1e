/*
 * Tests how LUMOAudioProcessor saves and restores its state. The state is a LumoState XML element
 * with attributes for the live slot, shortcuts, global bypass, preset names, dirty flags and
 * bases, plus STATE_A and STATE_B children holding base64 slot blobs. The fixture builds such
 * elements from the live parameter tree with chosen values replaced, restores them through the
 * shared helpers, and checks live values, parked slot blobs and host notifications. Damaged,
 * hostile, oversized and non-finite inputs must each leave a working instance, which
 * expectWorkingInstance confirms. decodeSlotText, which reads a byte count, a dot and base64, is
 * tested on its own at the end.
 */
#include "state/SavedState.h"

#include "engine/ParameterTable.h"
#include "state/XmlTextCheck.h"
#include "tests/state/StateHelpers.h"
#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
using lumo::test::blockOf;
using lumo::test::hasParamNode;
using lumo::test::paramInBlob;
using lumo::test::realValue;
using lumo::test::restoreXml;
using lumo::test::savedXml;
using lumo::test::setReal;
using lumo::test::slotBlob;

/** Counts the parameter changes a host would be told about. */
struct HostNotifications : juce::AudioProcessorListener
{
    // Counts calls per parameter index, so a test can tell whether a restore moved a parameter and
    // how many times.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    // Changes that are not per-parameter are ignored; only parameter calls are counted.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, int> changes;
};

// gtest makes a new fixture for each test, so every test starts from the processor that
// PreparedProcessor provides; set and render come from that base.
class SavedStateRestore : public lumo::test::PreparedProcessor
{
protected:
    /** A slot blob of the live tree with some values replaced (properties too, when named with a leading '@'). */
    juce::String slotText (std::initializer_list<std::pair<const char*, juce::var>> changes,
                           const juce::Identifier& type = "PARAMETERS_LUMO",
                           bool withVersion = true)
    {
        // Works on a copy so the live tree is untouched; isStateA is removed so only the outer
        // LumoState attribute says which slot is live.
        auto tree = processor.apvts.copyState();
        tree.removeProperty ("isStateA", nullptr);
        // Dropping the version property makes the blob look like an older save, which the filter
        // migration test relies on.
        if (! withVersion)
            tree.removeProperty ("filterOffSentinelsVersion", nullptr);
        // Every PARAM child with a matching id takes the new value; an id no child has is appended
        // as a new PARAM node.
        for (const auto& [id, value] : changes)
        {
            auto found = false;
            for (auto child : tree)
                if (child.getProperty ("id").toString() == id)
                {
                    child.setProperty ("value", value, nullptr);
                    found = true;
                }
            if (! found)
                tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
        }
        // Copying into a tree of another type lets a test build a slot that is not
        // PARAMETERS_LUMO, as the OTHER_PLUGIN case does.
        juce::ValueTree typed (type);
        typed.copyPropertiesAndChildrenFrom (tree, nullptr);
        juce::MemoryBlock blob;
        writeTreeToBlob (typed, blob);
        // MemoryBlock's base64 form is the count-dot-characters text that decodeSlotText reads
        // back.
        return blob.toBase64Encoding();
    }

    // An empty text leaves its child out entirely, which a restore treats differently from a
    // present child holding an empty blob such as "0.".
    static std::unique_ptr<juce::XmlElement> stateWith (const juce::String& textA, const juce::String& textB)
    {
        auto xml = std::make_unique<juce::XmlElement> ("LumoState");
        if (textA.isNotEmpty())
            xml->createNewChildElement ("STATE_A")->addTextElement (textA);
        if (textB.isNotEmpty())
            xml->createNewChildElement ("STATE_B")->addTextElement (textB);
        return xml;
    }

    // Checks what every restore must keep, however bad its input: finite parameters and base
    // values in both slots, rendered output that isFiniteAndNormal accepts, working slot switches,
    // and a save that still yields LumoState.
    void expectWorkingInstance()
    {
        for (const auto* id : ParamIds::all)
            EXPECT_TRUE (std::isfinite (realValue (processor, id))) << id;
        for (int i = 0; i < numTrackedParams; ++i)
            EXPECT_TRUE (std::isfinite (processor.getSlotBaseValue (0, i))
                         && std::isfinite (processor.getSlotBaseValue (1, i)));

        auto out = render (lumo::test::sine (1000.0, 48000.0, 1024, 0.5f, 2));
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));

        // Switching to B and back makes both slots' blobs go live after the restore; this ends
        // with A live.
        processor.switchToSlotB();
        processor.switchToSlotA();
        const auto saved = savedXml (processor);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getTagName(), "LumoState");
    }
};

TEST_F (SavedStateRestore, AFreshInstanceSavesItsDefaultsAttributeByAttribute)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // More than the 8-byte header plus the closing zero byte, so some XML text is present.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (static_cast<const char*> (block.getData()), 4), "VC2!");

    const auto saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "LumoState");

    const std::pair<const char*, const char*> expected[] = {
        { "isStateA", "1" },
        { "uiShortcutsEnabled", "1" },
        { "globalBypassOn", "0" },
        { "presetAPath", "Factory/Default" },
        { "presetBPath", "Factory/Default" },
        { "presetA", "Factory/Default" },
        { "presetB", "Factory/Default" },
        { "dirtyA", "0" },
        { "dirtyB", "0" },
        { "baseA", "" },
        { "baseB", "" },
    };
    // Attributes are compared by position, so adding, removing or reordering any saved attribute
    // fails here.
    ASSERT_EQ (saved->getNumAttributes(), (int) std::size (expected));
    for (int i = 0; i < saved->getNumAttributes(); ++i)
    {
        EXPECT_EQ (saved->getAttributeName (i), expected[i].first);
        EXPECT_EQ (saved->getAttributeValue (i), expected[i].second) << expected[i].first;
    }

    ASSERT_EQ (saved->getNumChildElements(), 2);
    EXPECT_EQ (saved->getChildElement (0)->getTagName(), "STATE_A");
    EXPECT_EQ (saved->getChildElement (1)->getTagName(), "STATE_B");
    juce::MemoryBlock blobA, blobB;
    ASSERT_TRUE (blobA.fromBase64Encoding (saved->getChildElement (0)->getAllSubText()));
    ASSERT_TRUE (blobB.fromBase64Encoding (saved->getChildElement (1)->getAllSubText()));
    EXPECT_FALSE (blobA.isEmpty());
    // A fresh instance parks the same values in both slots, so their blobs match byte for byte.
    EXPECT_EQ (blobA, blobB);
}

TEST_F (SavedStateRestore, AnotherInstanceRestoresEverythingExactly)
{
    // Capturing A's base after threshold but before mix leaves slot A dirty, which the restored
    // copy must reproduce.
    set (ParamIds::threshold, -30.0f);
    processor.captureSlotBase (0);
    set (ParamIds::mix, 0.5f);
    // Values set after this go to slot B, which is live when saving; A's values are parked.
    processor.switchToSlotB();
    set (ParamIds::threshold, -10.0f);
    set (ParamIds::mode, 2.0f);
    set (ParamIds::bypassOn, 1.0f);
    processor.setSlotPresetName (1, "User/Drums/Kick");
    processor.setUiShortcutsEnabled (false);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // A separate instance shows that the block alone carries everything that is compared below.
    LUMOAudioProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_FALSE (other.isSlotALive());
    EXPECT_FALSE (other.areUiShortcutsEnabled());
    EXPECT_FALSE ((bool) other.apvts.state.getProperty ("isStateA", true));
    for (const auto* id : ParamIds::all)
        EXPECT_EQ (realValue (other, id), realValue (processor, id)) << id;
    for (const auto slot : { 0, 1 })
    {
        EXPECT_EQ (other.getSlotPresetName (slot), processor.getSlotPresetName (slot));
        EXPECT_EQ (other.isSlotDirty (slot), processor.isSlotDirty (slot));
        EXPECT_EQ (other.getSlotBaseString (slot), processor.getSlotBaseString (slot));
        for (int i = 0; i < numTrackedParams; ++i)
            EXPECT_EQ (other.getSlotBaseValue (slot, i), processor.getSlotBaseValue (slot, i));
    }
    EXPECT_TRUE (other.isSlotDirty (0));
    // A's parked blob still holds the mix value set before the switch.
    EXPECT_FLOAT_EQ (paramInBlob (slotBlob (other, 0), ParamIds::mix), 0.5f);

    juce::MemoryBlock savedAgain;
    other.getStateInformation (savedAgain);
    // Saving the restored copy gives the identical block, so the round trip neither loses nor adds
    // anything.
    EXPECT_EQ (savedAgain, saved);
}

TEST_F (SavedStateRestore, OnlyALumoStateIsAcceptedWhateverItsLetterCase)
{
    const auto threshold = [this] { return realValue (processor, ParamIds::threshold); };

    // A bare parameter tree with threshold -30 but no LumoState wrapper must be ignored, leaving
    // the -18 default.
    auto bare = processor.apvts.copyState();
    for (auto child : bare)
        if (child.getProperty ("id").toString() == ParamIds::threshold)
            child.setProperty ("value", -30.0, nullptr);
    restoreXml (processor, *bare.createXml()); // a bare parameter tree is not a saved state
    EXPECT_FLOAT_EQ (threshold(), -18.0f);

    auto state = stateWith (slotText ({ { ParamIds::threshold, -30.0 } }), {});
    // The tag compare ignores letter case but not extra characters: LumoStateX is rejected, while
    // lumostate restores -30.
    state->setTagName ("LumoStateX");
    restoreXml (processor, *state);
    EXPECT_FLOAT_EQ (threshold(), -18.0f);

    state->setTagName ("lumostate");
    restoreXml (processor, *state);
    EXPECT_FLOAT_EQ (threshold(), -30.0f);
}

TEST_F (SavedStateRestore, MissingAttributesTakeTheirDefaults)
{
    processor.switchToSlotB();
    set (ParamIds::bypassOn, 1.0f);
    processor.setUiShortcutsEnabled (false);
    processor.setSlotPresetName (0, "User/X");
    processor.setSlotDirty (0, true);

    // Neither slot text changes a value and no attribute is set, so each attribute's default must
    // replace what the test set above.
    restoreXml (processor, *stateWith (slotText ({}), slotText ({})));
    EXPECT_TRUE (processor.isSlotALive());
    EXPECT_TRUE (processor.areUiShortcutsEnabled());
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::bypassOn), 0.0f);
    EXPECT_EQ (processor.getSlotPresetName (0), "Factory/Default");
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_TRUE (processor.hasSlotBase (0)); // the live slot takes a fresh base
    EXPECT_FALSE (processor.hasSlotBase (1));

    struct NameCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        const char* name;
    };
    // presetAPath wins over presetA whenever present, even when empty; presetA is read only when
    // presetAPath is absent.
    const NameCase names[] = {
        { { { "presetA", "User/Y" } }, "User/Y" },
        { { { "presetAPath", "User/Z" }, { "presetA", "User/Y" } }, "User/Z" },
        { { { "presetAPath", "" }, { "presetA", "User/Y" } }, "" }, // taken as it is
    };
    for (const auto& c : names)
    {
        // No slot children are given, so only the attributes vary from case to case.
        auto state = stateWith ({}, {});
        for (const auto& [name, value] : c.attributes)
            state->setAttribute (name, value);
        restoreXml (processor, *state);
        EXPECT_EQ (processor.getSlotPresetName (0), c.name);
    }
}

TEST_F (SavedStateRestore, AMissingSlotChildKeepsTheSlotAndAForeignTreeEmptiesIt)
{
    // Loads slot B with a blob whose threshold is -7; the lambda decodes slotText's base64 and is
    // called at once.
    ASSERT_TRUE (processor.loadSlotState (1, [this] {
        juce::MemoryBlock blob;
        blob.fromBase64Encoding (slotText ({ { ParamIds::threshold, -7.0 } }));
        return blob;
    }()));

    // With only STATE_A given, A goes live at -30 and B's parked -7 stays untouched.
    restoreXml (processor, *stateWith (slotText ({ { ParamIds::threshold, -30.0 } }), {}));
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -30.0f);
    EXPECT_FLOAT_EQ (paramInBlob (slotBlob (processor, 1), ParamIds::threshold), -7.0f);

    // A STATE_B tree of another type is not kept: B ends with no blob at all, unlike the missing
    // child above.
    restoreXml (processor, *stateWith ({}, slotText ({ { ParamIds::threshold, -7.0 } }, "OTHER_PLUGIN")));
    juce::MemoryBlock blobB;
    EXPECT_FALSE (processor.getSlotState (1, blobB));
    EXPECT_TRUE (blobB.isEmpty());

    processor.switchToSlotB(); // an empty slot still becomes live, starting from A's values
    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -30.0f);
}

TEST_F (SavedStateRestore, AnEmptyLiveSlotKeepsEveryLiveValueAndStillMarksTheLiveSlot)
{
    set (ParamIds::threshold, -30.0f);
    set (ParamIds::mix, 0.5f);
    HostNotifications host;
    processor.addListener (&host);

    // "0." decodes to an empty blob, and isStateA 0 makes that empty B the live slot, while A's
    // -10 is only parked.
    auto state = stateWith (slotText ({ { ParamIds::threshold, -10.0 } }), "0.");
    state->setAttribute ("isStateA", "0");
    restoreXml (processor, *state);
    processor.removeListener (&host);

    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -30.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::mix), 0.5f);
    EXPECT_TRUE (host.changes.empty()) << "no parameter may change when the live slot is empty";
    EXPECT_FALSE (processor.isSlotALive());
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("isStateA", true));
}

TEST_F (SavedStateRestore, TheBypassComesOnlyFromTheGlobalFlag)
{
    HostNotifications host;
    processor.addListener (&host);
    // The host-side index of the bypass parameter, used to count its notifications.
    const auto bypassIndex = processor.apvts.getParameter (ParamIds::bypassOn)->getParameterIndex();

    struct BypassCase
    {
        bool before;
        const char* globalBypassOn;
        float after;
        int notifications;
    };
    // The host hears of the bypass only when its value changes: one notification for 0 to 1 or 1
    // to 0, and none when it already matches globalBypassOn.
    const BypassCase cases[] = {
        { false, "0", 0.0f, 0 },
        { false, "1", 1.0f, 1 },
        { true, "1", 1.0f, 0 },
        { true, "0", 0.0f, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "bypass " << c.before << ", saved " << c.globalBypassOn);
        set (ParamIds::bypassOn, c.before ? 1.0f : 0.0f);
        // Clears the counts left by the set call above, so that only the restore's notifications
        // are counted.
        host.changes.clear();

        // the slot blob claims the opposite: it must never reach the live bypass
        auto state = stateWith (slotText ({ { ParamIds::bypassOn, c.after > 0.5f ? 0.0 : 1.0 } }), {});
        state->setAttribute ("globalBypassOn", c.globalBypassOn);
        restoreXml (processor, *state);

        EXPECT_FLOAT_EQ (realValue (processor, ParamIds::bypassOn), c.after);
        EXPECT_EQ (host.changes[bypassIndex], c.notifications);
        // Slot B's parked blob never holds a bypass node.
        EXPECT_FALSE (hasParamNode (readTreeFromBlock (slotBlob (processor, 1)), ParamIds::bypassOn));
    }
    processor.removeListener (&host);
}

TEST_F (SavedStateRestore, OlderFilterValuesAreMigratedInTheLiveSlotOnly)
{
    // An older blob, with outputHpf at 10 and outputLpf at 20000, goes into both slots.
    const auto older =
        slotText ({ { ParamIds::outputHpf, 10.0 }, { ParamIds::outputLpf, 20000.0 } }, "PARAMETERS_LUMO", false);
    restoreXml (processor, *stateWith (older, older));

    // Live slot A is migrated: 10 becomes 0 and 20000 becomes 20001.
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::outputHpf), 0.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::outputLpf), 20001.0f);
    // Parked B keeps its older form, with no version mark and outputHpf still 10, until it goes
    // live.
    const auto parkedB = readTreeFromBlock (slotBlob (processor, 1));
    EXPECT_FALSE (parkedB.hasProperty ("filterOffSentinelsVersion"));
    EXPECT_FLOAT_EQ (lumo::test::paramInTree (parkedB, ParamIds::outputHpf), 10.0f);

    processor.switchToSlotB(); // migrated when it becomes live
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::outputHpf), 0.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::outputLpf), 20001.0f);
}

TEST_F (SavedStateRestore, NonFiniteValuesNeverReachAParameterOrABase)
{
    // nan, inf and -1e999 all give non-finite values, so those parameters keep their defaults of
    // -18, 1 and 100; the finite tilt of 3 in the same blob still applies.
    auto state = stateWith (slotText ({ { ParamIds::threshold, "nan" },
                                        { ParamIds::mix, "inf" },
                                        { ParamIds::releaseMs, "-1e999" },
                                        { ParamIds::tilt, 3.0 } }),
                            {});
    // Bases are name=value pairs; the non-finite entries end as 0, while inputGain's 0.75 is kept.
    state->setAttribute ("baseA", "threshold=nan;mix=inf;inputGain=0.75;");
    restoreXml (processor, *state);

    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -18.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::mix), 1.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::releaseMs), 100.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::tilt), 3.0f);
    // Base indices: 0 is inputGain, 2 is threshold, 8 is mix.
    EXPECT_EQ (processor.getSlotBaseValue (0, 0), 0.75f);
    EXPECT_EQ (processor.getSlotBaseValue (0, 2), 0.0f);
    EXPECT_EQ (processor.getSlotBaseValue (0, 8), 0.0f);
    expectWorkingInstance();
}

TEST_F (SavedStateRestore, NumbersWithExponentsBeyondAnyIntegerAreUnreadable)
{
    // JUCE's own reader takes the exponent into an int: "1e5000000000" overflows it (undefined behaviour, which the
    // sanitized build stops at), "-2e4294967297" wraps to -20 and "2.5e-4294967297" to 0.25
    auto state = stateWith (slotText ({ { ParamIds::threshold, "-2e4294967297" },
                                        { ParamIds::releaseMs, "1e5000000000" },
                                        { ParamIds::tilt, "3.0e0" } }),
                            {});
    // In the base, only mix=5e-1 is read, as 0.5; the other two entries stay 0 rather than taking
    // a wrapped value.
    state->setAttribute ("baseA", "threshold=1e5000000000;inputGain=2.5e-4294967297;mix=5e-1;");
    restoreXml (processor, *state);

    // The wrapped exponent must not yield -20: the unreadable text leaves the -18 default, while
    // 3.0e0 shows that an ordinary exponent still reads.
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -18.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::releaseMs), 100.0f);
    EXPECT_FLOAT_EQ (realValue (processor, ParamIds::tilt), 3.0f);
    EXPECT_EQ (processor.getSlotBaseValue (0, 0), 0.0f); // inputGain
    EXPECT_EQ (processor.getSlotBaseValue (0, 2), 0.0f); // threshold
    EXPECT_EQ (processor.getSlotBaseValue (0, 8), 0.5f); // mix
    expectWorkingInstance();
}

TEST_F (SavedStateRestore, HostileSlotTextsLeaveAnEmptySlotAndAWorkingInstance)
{
    // Each text has a dot but a count that cannot match its characters: negative, beyond 32 or 64
    // bits, larger than two characters hold, not a number, empty, or zero. B must end empty each
    // time, with A's -30 live.
    const char* texts[] = {
        "-5.AAAA", "4294967295.AB", "99999999999999999999.AB", "2000000000.AB", "12.AB", "abc.AB", ".AB", "0."
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        restoreXml (processor, *stateWith (slotText ({ { ParamIds::threshold, -30.0 } }), text));
        EXPECT_FLOAT_EQ (realValue (processor, ParamIds::threshold), -30.0f);
        juce::MemoryBlock blobB;
        EXPECT_FALSE (processor.getSlotState (1, blobB));
        EXPECT_TRUE (blobB.isEmpty());
    }

    // a text without a '.' is not a block at all: the slot keeps what it had
    restoreXml (processor, *stateWith ({}, slotText ({ { ParamIds::threshold, -7.0 } })));
    restoreXml (processor, *stateWith ({}, "no block here"));
    EXPECT_FLOAT_EQ (paramInBlob (slotBlob (processor, 1), ParamIds::threshold), -7.0f);
    expectWorkingInstance();
}

TEST_F (SavedStateRestore, DamagedDataLeavesAWorkingInstance)
{
    // A good block is saved at threshold -30 and the live value is then reset, so a restore from a
    // cut block may or may not bring -30 back.
    set (ParamIds::threshold, -30.0f);
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    set (ParamIds::threshold, -18.0f);

    juce::Random random (1234);
    juce::MemoryBlock noise (2048);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryBlock magicThenNoise (noise);
    // A valid header word, kept in the little-endian order that writeInt uses, followed by a size
    // of 0xffffffff that claims far more text than the 2048 bytes hold.
    const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian (0x21324356u), 0xffffffffu };
    magicThenNoise.copyFrom (header, 0, sizeof (header));

    // A null pointer with size zero, then real data with size zero.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (good.getData(), 0);
    processor.setStateInformation (noise.getData(), (int) noise.getSize());
    processor.setStateInformation (magicThenNoise.getData(), (int) magicThenNoise.getSize());
    // Cuts at the header alone, one byte past it, 40 bytes, half, and all but the last two bytes.
    for (const auto size : { (size_t) 8, (size_t) 9, (size_t) 40, good.getSize() / 2, good.getSize() - 2 })
        processor.setStateInformation (good.getData(), (int) size);

    expectWorkingInstance(); // a cut that keeps the XML readable may restore; nothing else may break
}

/** A slot's text: a tree of our type with extra elements, each holding one value; the value's bytes go in as they
    are, so they may be ones JUCE writes back as references. */
juce::String slotTextWithExtras (LUMOAudioProcessor& processor, int count, const std::string& valueBytes)
{
    auto tree = processor.apvts.copyState();
    tree.removeProperty ("isStateA", nullptr);
    juce::MemoryBlock blob;
    writeTreeToBlob (tree, blob);
    // Drops the 8-byte header and the trailing zero byte to get the bare XML text, laid out as the
    // lines below write it back.
    std::string text (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
    std::string extras;
    for (int i = 0; i < count; ++i)
        extras += "<EXTRA v=\"" + valueBytes + "\"/>";
    // The extras go before the last closing tag, which makes them children of the root element.
    text.insert (text.rfind ("</"), extras);
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // "VC2!"
    // The size counts the text only, not the zero byte written after it.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock().toBase64Encoding();
}

TEST_F (SavedStateRestore, ASlotIsKeptOnlyWhenItsBlobAsWrittenBackReadsAgainWithinItsBound)
{
    struct Case
    {
        const char* name;
        int count;
        std::string value;
        bool isKept;
    };
    // é is two UTF-8 bytes, so 2000 of them make 4000 bytes as read.
    const std::string eAcute = "\xc3\xa9";
    std::string twoThousandEAcutes;
    for (int i = 0; i < 2000; ++i)
        twoThousandEAcutes += eAcute;
    // 10 extras of 4000 bytes make about 40 kB and 70 extras about 280 kB; the bound lies between
    // them.
    const Case cases[] = {
        { "well within the bound", 10, std::string (4000, 'x'), true },
        { "over the bound", 70, std::string (4000, 'x'), false },
        // 120 kB as read, 360 kB as JUCE writes it back: each character becomes a reference of six bytes
        { "plain UTF-8 that grows threefold when written back", 30, twoThousandEAcutes, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = slotTextWithExtras (processor, c.count, c.value);
        restoreXml (processor, *stateWith ({}, text));
        juce::MemoryBlock blobB;
        EXPECT_EQ (processor.getSlotState (1, blobB), c.isKept);
        if (c.isKept)
        {
            // A kept blob never exceeds maxSlotBlobBytes.
            EXPECT_LE (blobB.getSize(), SavedState::maxSlotBlobBytes);
        }
    }
    expectWorkingInstance();
}

TEST_F (SavedStateRestore, AStateSavedAfterRestoringTheLargestThatIsKeptIsReadAgain)
{
    // the longest names and bases, each character one that is written back as a six-byte reference, and both slots
    // close to their bound, slot B live
    const auto longest = juce::String::repeatedString ("\"", (int) XmlTextCheck::maxValueBytes);
    // 58 extras of 4000 bytes, about 232 kB per slot, is kept, while 70 extras above is not.
    auto state = stateWith (slotTextWithExtras (processor, 58, std::string (4000, 'a')),
                            slotTextWithExtras (processor, 58, std::string (4000, 'b')));
    for (const auto* name : { "presetAPath", "presetBPath", "presetA", "presetB", "baseA", "baseB" })
        state->setAttribute (name, longest);
    state->setAttribute ("isStateA", "0");
    const auto block = blockOf (*state);
    // The block must pass XmlTextCheck before the restore, so any failure below comes from restore
    // or save and not from the input.
    ASSERT_TRUE (XmlTextCheck::isReadable (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9));
    processor.setStateInformation (block.getData(), (int) block.getSize());
    juce::MemoryBlock blob;
    // Both slots must be kept despite the longest attributes.
    ASSERT_TRUE (processor.getSlotState (0, blob) && processor.getSlotState (1, blob));
    EXPECT_EQ (processor.getSlotPresetName (0), longest);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    LUMOAudioProcessor other;
    // A second instance reading the saved block must keep both slots and the long names, and must
    // save identically.
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    for (const auto* id : ParamIds::all)
        EXPECT_EQ (realValue (other, id), realValue (processor, id)) << id;
    EXPECT_TRUE (other.getSlotState (0, blob) && other.getSlotState (1, blob));
    EXPECT_EQ (other.getSlotPresetName (1), longest);

    juce::MemoryBlock savedAgain;
    other.getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain, saved);
}

// A slot text is a byte count, a dot, then base64; decoding succeeds only when the count matches
// the decoded characters.
TEST (SavedState, SlotTextsAreDecodedOnlyWhenTheirSizeFitsTheText)
{
    juce::MemoryBlock hello ("hello", 5);
    const auto helloText = hello.toBase64Encoding();

    struct DecodeCase
    {
        juce::String text;
        SlotTextDecode result;
    };
    const DecodeCase cases[] = {
        { helloText, SlotTextDecode::decoded },
        { "0.", SlotTextDecode::decoded },
        { "no dot", SlotTextDecode::noDot },
        { "-5.AAAA", SlotTextDecode::invalid },
        { "4294967295.AB", SlotTextDecode::invalid },
        { "2.AB", SlotTextDecode::invalid }, // two characters hold one byte
        { "1.AB", SlotTextDecode::decoded },
        { " 5." + helloText.fromFirstOccurrenceOf (".", false, false), SlotTextDecode::decoded },
        { "abc.AB", SlotTextDecode::invalid },
    };
    for (const auto& c : cases)
    {
        // out starts as "kept", so a failed decode can be shown to leave it untouched.
        juce::MemoryBlock out ("kept", 4);
        EXPECT_EQ (decodeSlotText (c.text, out), c.result) << c.text;
        if (c.result != SlotTextDecode::decoded)
        {
            EXPECT_EQ (out, juce::MemoryBlock ("kept", 4)) << c.text;
        }
    }

    juce::MemoryBlock out;
    // A successful decode replaces out with exactly the encoded bytes.
    ASSERT_EQ (decodeSlotText (helloText, out), SlotTextDecode::decoded);
    EXPECT_EQ (out, hello);
}
} // namespace
