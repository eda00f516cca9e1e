// --load-state takes only a state the plug-in takes back: anything else stops before the render, with the reason,
// instead of rendering at the defaults.

#include "LumoHostToolTest.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lumo::test
{
namespace
{
using juce::AudioProcessor;

// Wraps the XML in JUCE's binary form. endingInALeadByte relies on the text length being stored at
// bytes 4 to 7.
juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Parses a block written by copyXmlToBinary back into XML.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock decoded (const juce::String& base64)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (base64);
    return block;
}

/** What --save-state writes: the VST3 host's state, whose "IComponent" child holds LUMO's own state. */
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& componentState)
{
    // Keeps the host's outer XML and changes only the base64 text of its IComponent child. Every
    // other part of the saved file stays real.
    auto head = xmlOf (hostState);
    auto* component = head->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    return blockOf (*head);
}

std::unique_ptr<juce::XmlElement> lumoStateIn (const juce::MemoryBlock& hostState)
{
    // Takes off two layers: the host XML, then the base64 in IComponent, which decodes to LUMO's
    // own XML.
    return xmlOf (decoded (xmlOf (hostState)->getChildByName ("IComponent")->getAllSubText()));
}

/** The saved state with slot A's parameter tree changed. */
juce::MemoryBlock withSlotA (const juce::MemoryBlock& hostState, std::function<void (juce::XmlElement&)> change)
{
    // The slot's tree sits two more layers down: LUMO's XML holds STATE_A as base64 of another XML
    // block. Each layer is rebuilt in reverse order after change runs.
    auto state = lumoStateIn (hostState);
    auto* slot = state->getChildByName ("STATE_A");
    auto tree = xmlOf (decoded (slot->getAllSubText()));
    change (*tree);
    slot->deleteAllTextElements();
    slot->addTextElement (blockOf (*tree).toBase64Encoding());
    return withComponentState (hostState, blockOf (*state));
}

void setParam (juce::XmlElement& tree, const char* id, double value)
{
    // Sets every PARAM whose id matches. An id with no match leaves the tree as it was.
    for (auto* param : tree.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            param->setAttribute ("value", value);
}

/** The XML block with the last byte of its text made a UTF-8 lead byte (0xf8) and the zero after it gone: the file
    ends inside a character. */
juce::MemoryBlock endingInALeadByte (const juce::MemoryBlock& block)
{
    // Reads the text length stored at offset 4. Example: 100 bytes of text keeps 108 bytes (8
    // header bytes plus the text) and drops the zero after it. Byte 107 then becomes 0xf8.
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
    juce::MemoryBlock cut (block.getData(), 8 + length);
    static_cast<unsigned char*> (cut.getData())[8 + length - 1] = 0xf8;
    return cut;
}

class StateFileTest : public LumoHostToolTest
{
protected:
    /** A state saved by lumo-host itself, threshold at -30 dB, as the bytes of its file. */
    juce::MemoryBlock savedState()
    {
        // No --in or --out is given, so the run only saves. EXPECT_EQ rather than ASSERT lets the
        // method still return the file's bytes.
        const auto result = run ({ "--set", "threshold=-30", "--save-state", "saved.state" });
        EXPECT_EQ (result.exitCode, 0) << result.err;
        return contentsOf (file ("saved.state"));
    }

    juce::File writeState (const juce::MemoryBlock& data)
    {
        const auto state = file ("test.state");
        // replaceWithData is not used for empty data. create gives the zero-byte file the Empty
        // case needs.
        EXPECT_TRUE (data.isEmpty() ? state.create().wasOk() : state.replaceWithData (data.getData(), data.getSize()));
        return state;
    }
};

struct BadState
{
    const char* name;
    // Builds the damaged bytes from a state just saved by the tool, so each case differs from a
    // good file only where it damages it.
    std::function<juce::MemoryBlock (const juce::MemoryBlock& saved)> make;
    const char* message; // FOLDER stands for the test's folder
};

void PrintTo (const BadState& c, std::ostream* os) { *os << c.name; }

class BadStateTest : public StateFileTest, public ::testing::WithParamInterface<BadState>
{};

TEST_P (BadStateTest, StopsBeforeTheRenderAndLeavesTheOutputAlone)
{
    const auto& c = GetParam();
    // The whole state file is written before out.wav exists, so the state is in place when the run
    // reads it.
    const auto state = writeState (c.make (savedState()));
    const auto before = writeText ("out.wav", "an earlier render");

    const auto result = run ({ "--load-state", state.getFileName(), "--out", "out.wav" });

    // Exit 1, not 2: the arguments are fine, and the fault is found in the file's contents.
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.err.contains (juce::String (c.message).replace ("FOLDER", folder.getFullPathName())))
        << result.err;
    EXPECT_FALSE (result.out.contains ("rendered")) << result.out;
    EXPECT_EQ (before.loadFileAsString(), "an earlier render");
}

// The fixed seed 16 gives the same noise on every run. The line of text is its own 14 bytes.
// TruncatedInside keeps the outer wrapping whole and cuts 100 bytes from the inner state.
// Threshold -99 is outside -40 to 0, and the plug-in keeps -40. Mode 7 is past the last of the
// four choices, and the plug-in keeps 3.
INSTANTIATE_TEST_SUITE_P (
    LumoHost,
    BadStateTest,
    ::testing::Values (
        BadState {
            "Truncated",
            [] (const juce::MemoryBlock& saved) { return juce::MemoryBlock (saved.getData(), saved.getSize() / 2); },
            "is truncated: its header says" },
        BadState { "RandomBytes",
                   [] (const juce::MemoryBlock&) {
                       juce::MemoryBlock noise (512);
                       juce::Random (16).fillBitsRandomly (noise.getData(), noise.getSize());
                       return noise;
                   },
                   "is not a saved plug-in state" },
        BadState { "LineOfText",
                   [] (const juce::MemoryBlock&) { return juce::MemoryBlock ("threshold=-24\n", 14); },
                   "is text, not a saved plug-in state" },
        BadState { "Empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); }, "is empty" },
        BadState { "LumoStateWithoutTheHostsWrapping",
                   [] (const juce::MemoryBlock& saved) { return blockOf (*lumoStateIn (saved)); },
                   "is not a state saved by lumo-host --save-state (its root element is LumoState)" },
        BadState { "AnotherPluginsState",
                   [] (const juce::MemoryBlock& saved) {
                       return withComponentState (saved, blockOf (juce::XmlElement ("PARAMETERS_LUMO")));
                   },
                   "is not a LUMO state (its plug-in state is PARAMETERS_LUMO)" },
        BadState { "TruncatedInside",
                   [] (const juce::MemoryBlock& saved) {
                       const auto inner = blockOf (*lumoStateIn (saved));
                       return withComponentState (saved, juce::MemoryBlock (inner.getData(), inner.getSize() - 100));
                   },
                   "holding a plug-in state that is truncated" },
        // checked before any XML is parsed: JUCE's parser would read past the end of the file's data
        BadState { "EndingInALeadByte",
                   [] (const juce::MemoryBlock& saved) { return endingInALeadByte (saved); },
                   "FOLDER/test.state is damaged: its text is not UTF-8" },
        BadState { "LumoStateEndingInALeadByte",
                   [] (const juce::MemoryBlock& saved) {
                       return withComponentState (saved, endingInALeadByte (blockOf (*lumoStateIn (saved))));
                   },
                   "holding a plug-in state that is damaged: its text is not UTF-8" },
        BadState { "SlotThatDoesNotDecode",
                   [] (const juce::MemoryBlock& saved) {
                       auto state = lumoStateIn (saved);
                       state->getChildByName ("STATE_A")->deleteAllTextElements();
                       state->getChildByName ("STATE_A")->addTextElement ("not a slot");
                       return withComponentState (saved, blockOf (*state));
                   },
                   "slot A is not decodable" },
        BadState { "ValueOutOfRange",
                   [] (const juce::MemoryBlock& saved) {
                       return withSlotA (saved, [] (juce::XmlElement& tree) { setParam (tree, "threshold", -99.0); });
                   },
                   "does not take back the state in FOLDER/test.state: slot A sets threshold to -99.0, the plug-in "
                   "keeps -40.0" },
        BadState { "ChoiceOutOfRange",
                   [] (const juce::MemoryBlock& saved) {
                       return withSlotA (saved, [] (juce::XmlElement& tree) { setParam (tree, "mode", 7.0); });
                   },
                   "slot A sets mode to 7.0, the plug-in keeps 3.0" }),
    [] (const auto& tested) { return std::string (tested.param.name); });

TEST_F (StateFileTest, RestoresAStateItSaved)
{
    const auto state = writeState (savedState());
    const auto result = run ({ "--load-state", state.getFileName(), "--info" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    // The row shows the parameter's default -18 dB followed by the loaded -30 dB.
    EXPECT_TRUE (result.out.contains ("Threshold          Compressor  -18.00 dB  -30.00 dB")) << result.out;
}

// States from before the filters' off positions moved wrote 10 Hz for an off high-pass; the plug-in migrates that
// to its off value, which is taking the state back.
TEST_F (StateFileTest, RestoresAnOlderStateWhoseFilterValuesThePluginMigrates)
{
    // Removing filterOffSentinelsVersion makes the tree look like an older state. 10 Hz for the
    // high-pass and 20000 Hz for the low-pass must both come back as OFF, not be refused.
    const auto state = writeState (withSlotA (savedState(), [] (juce::XmlElement& tree) {
        tree.removeAttribute ("filterOffSentinelsVersion");
        setParam (tree, "outputHpf", 10.0);
        setParam (tree, "outputLpf", 20000.0);
    }));
    const auto result = run ({ "--load-state", state.getFileName(), "--info" });

    ASSERT_EQ (result.exitCode, 0) << result.err;
    EXPECT_TRUE (result.out.contains ("Output HPF         Advanced    OFF        OFF")) << result.out;
    EXPECT_TRUE (result.out.contains ("Output LPF         Advanced    OFF        OFF")) << result.out;
}
} // namespace
} // namespace lumo::test
