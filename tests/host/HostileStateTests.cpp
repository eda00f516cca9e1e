// Damaged and hostile host states, each case as it was first seen: the built LUMO.vst3 must neither crash nor stall,
// must leave every parameter sound, and must keep working afterwards.

#include "HostStateLayers.h"
#include "HostedLumo.h"

#include "tests/support/Signals.h"

#include <algorithm>
#include <chrono>

namespace lumo::host
{
namespace
{

double restoreMs (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    const auto start = std::chrono::steady_clock::now();
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** The value of an attribute in a LumoState text replaced by raw bytes. */
std::string withAttributeBytes (std::string text, const std::string& name, const std::string& bytes)
{
    const auto start = text.find (" " + name + "=\"");
    EXPECT_NE (start, std::string::npos) << name;
    const auto valueStart = start + name.size() + 3;
    const auto valueEnd = text.find ('"', valueStart);
    return text.replace (valueStart, valueEnd - valueStart, bytes);
}

/** The text with its last closing tag replaced by the bytes. */
std::string withClosingTagReplaced (std::string text, const std::string& bytes)
{
    const auto start = text.rfind ("</");
    EXPECT_NE (start, std::string::npos);
    return text.replace (start, std::string::npos, bytes);
}

class HostileState : public HostedLumo
{
protected:
    void SetUp() override
    {
        HostedLumo::SetUp();
        if (plugin == nullptr)
            return;

        // a project saved with slot A at -30 dB: a restore that gets through shows it at once
        auto source = load();
        ASSERT_NE (source, nullptr);
        juce::String error;
        ASSERT_TRUE (setParameterFromText (*source, "threshold", "-30", error)) << error;
        ASSERT_TRUE (setParameterFromText (*source, "mode", "2A", error)) << error;
        project = saveState (*source);
        expected = shownValues (*source);
        untouched = shownValues (*plugin);
        ASSERT_NE (expected, untouched);
    }

    /** The instance kept working: sound parameters, finite output, and a state it saves restores again. */
    void expectWorking (juce::AudioPluginInstance& instance)
    {
        for (auto* p : ourParameters (instance))
        {
            const auto value = p->getValue();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << ourParameterId (*p);
        }

        prepare (instance, 2, 48000.0, 512);
        auto audio = lumo::test::noise (3, 2048);
        render (instance, audio, 512);
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (audio));
        instance.releaseResources();

        const auto saved = saveState (instance);
        auto other = load();
        ASSERT_NE (other, nullptr);
        other->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (shownValues (*other), shownValues (instance));
    }

    void restore (const juce::MemoryBlock& state)
    {
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }

    juce::MemoryBlock project;
    juce::StringArray expected, untouched;
};

//==============================================================================
TEST_F (HostileState, InvalidUtf8InABaseStringLeavesEverythingAsItWas)
{
    // the first byte of a two-byte sequence where a character should start: the text is not UTF-8
    restore (withLumoStateText (project, withAttributeBytes (lumoStateTextOf (project), "baseA", "a;\xbb")));
    EXPECT_EQ (shownValues (*plugin), untouched);
    expectWorking (*plugin);

    // a character reference past the last code point makes an invalid string just the same
    restore (withLumoStateText (project, withAttributeBytes (lumoStateTextOf (project), "baseA", "a;&#xFFFFFFF;")));
    EXPECT_EQ (shownValues (*plugin), untouched);
    expectWorking (*plugin);
}

//==============================================================================
TEST_F (HostileState, ATrailerSizeThatDoesNotFitIsIgnoredAsIfAbsent)
{
    const auto component = componentOf (project);
    const auto trailer = splitComponent (component).trailer;
    ASSERT_FALSE (trailer.isEmpty()) << "the wrapper adds its trailer to every state";
    const auto largestThatFits = (std::uint64_t) component.getSize() - 15 - 2 * sizeof (std::uint64_t);

    const std::pair<const char*, std::uint64_t> cases[] = {
        { "0x7fffffff", 0x7fffffffu },
        { "one byte more than the component holds", largestThatFits + 1 },
        { "2^63", std::uint64_t (1) << 63 },
        { "all ones, which wraps around when added to", ~std::uint64_t (0) },
    };
    for (const auto& [name, sizeWord] : cases)
    {
        SCOPED_TRACE (name);
        auto fresh = load();
        ASSERT_NE (fresh, nullptr);
        const auto damaged = withComponent (project, withTrailerSizeWord (component, sizeWord));
        fresh->setStateInformation (damaged.getData(), (int) damaged.getSize());
        EXPECT_EQ (shownValues (*fresh), expected); // our own block, read as if there were no trailer
        expectWorking (*fresh);
    }
}

TEST_F (HostileState, PrivateDataOtherThanTheWrappersOwnIsIgnored)
{
    auto normalMs = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i)
        normalMs = std::min (normalMs, restoreMs (*load(), project));

    const auto ours = splitComponent (componentOf (project)).ours;

    // a tree named JUCEPrivateData, then counts ("\x01\x01" is 1, "\x04" and four bytes a large one), names and
    // values as JUCE's binary form has them
    const std::string tree ("JUCEPrivateData\0", 16);
    const std::pair<const char*, std::string> cases[] = {
        { "2^31 - 1 properties in five bytes", tree + std::string ("\x04\xff\xff\xff\x7f", 5) },
        { "2^31 - 1 children", tree + std::string ("\x00\x04\xff\xff\xff\x7f", 6) },
        { "an array of 2^31 - 1 values",
          tree
              + std::string ("\x01\x01"
                             "Bypass\0"
                             "\x01\x06"
                             "\x07"
                             "\x04\xff\xff\xff\x7f",
                             17) },
        { "a name that is not UTF-8",
          tree
              + std::string ("\x01\x01"
                             "By\xf9\0"
                             "\x01\x01"
                             "\x02"
                             "\x00",
                             10) },
    };
    for (const auto& [name, data] : cases)
    {
        SCOPED_TRACE (name);
        auto fresh = load();
        ASSERT_NE (fresh, nullptr);
        const auto ms =
            restoreMs (*fresh, withComponent (project, withPrivateData (ours, { data.data(), data.size() })));
        EXPECT_LT (ms, normalMs + 1000.0) << "a normal restore took " << normalMs << " ms";
        EXPECT_EQ (shownValues (*fresh), expected); // our own block restores all the same
        expectWorking (*fresh);
    }

    // the host's bypass, which is our own, still comes back
    auto source = load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (source->getBypassParameter(), nullptr);
    source->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto bypassed = saveState (*source);
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (bypassed.getData(), (int) bypassed.getSize());
    EXPECT_EQ (fresh->getBypassParameter()->getValue(), 1.0f);
}

//==============================================================================
TEST_F (HostileState, AMalformedLeadByteAtTheEndOfATextIsUnreadable)
{
    // 0xf9 announces four more bytes; where the closing tag stood there are none
    restore (withLumoStateText (project, withClosingTagReplaced (lumoStateTextOf (project), "\xf9")));
    EXPECT_EQ (shownValues (*plugin), untouched);
    expectWorking (*plugin);

    // the same in the live slot's blob: that slot is emptied, so the live values stay as they are
    auto lumoState = lumoStateOf (project);
    ASSERT_NE (lumoState, nullptr);
    setSlotText (*lumoState, "STATE_A", withClosingTagReplaced (slotTextOf (*lumoState, "STATE_A"), "\xf9"));
    restore (withLumoState (project, *lumoState));
    EXPECT_EQ (shownValues (*plugin), untouched);
    expectWorking (*plugin);

    // a stray continuation byte where a character should start, in a slot's tree
    lumoState = lumoStateOf (project);
    auto slotText = slotTextOf (*lumoState, "STATE_A");
    slotText.insert (slotText.find ("value=\"") + 7, "\xbb");
    setSlotText (*lumoState, "STATE_A", slotText);
    restore (withLumoState (project, *lumoState));
    EXPECT_EQ (shownValues (*plugin), untouched);
    expectWorking (*plugin);
}

//==============================================================================
TEST_F (HostileState, StatesNoRealOneComesNearAreRefusedWithoutStallingOrCrashing)
{
    auto normalMs = std::numeric_limits<double>::max();
    for (int i = 0; i < 5; ++i)
        normalMs = std::min (normalMs, restoreMs (*load(), project));

    const auto damagedSlotA = [this] (const std::function<void (juce::XmlElement&)>& damage) {
        auto lumoState = lumoStateOf (project);
        damage (*lumoState);
        return withLumoState (project, *lumoState);
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock state;
    };
    const Case cases[] = {
        { "a value of 400,000 escaped characters: a 3.6 MB host state, where a real one is about 3.5 kB",
          damagedSlotA ([] (juce::XmlElement& lumoState) {
              auto tree = slotTreeOf (lumoState, "STATE_A");
              tree.getChildWithProperty ("id", "threshold")
                  .setProperty ("value", juce::String::repeatedString ("&", 400000), nullptr);
              setSlotTree (lumoState, "STATE_A", tree);
          }) },
        { "80,000 attributes, under 1 MB",
          [this] {
              std::string attributes;
              for (int i = 0; i < 80000; ++i)
                  attributes += "a" + std::to_string (i) + "=\"\" ";
              auto text = lumoStateTextOf (project);
              return withLumoStateText (project, text.insert (text.find ("<LumoState ") + 11, attributes));
          }() },
        { "elements nested 100,000 deep in the live slot, under 1 MB", damagedSlotA ([] (juce::XmlElement& lumoState) {
              setSlotText (lumoState,
                           "STATE_A",
                           "<PARAMETERS_LUMO>" + juce::String::repeatedString ("<a>", 100000).toStdString()
                               + juce::String::repeatedString ("</a>", 100000).toStdString() + "</PARAMETERS_LUMO>");
          }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // the host reads and decodes the whole state before the plug-in sees it: the same bytes behind a block
        // header the plug-in refuses at once take that much, and leave the plug-in's own part of the time
        auto unreadable = componentOf (c.state);
        static_cast<char*> (unreadable.getData())[0] ^= 0x7f;
        const auto refusedAtOnce = withComponent (c.state, unreadable);
        const auto hostMs = std::min (restoreMs (*plugin, refusedAtOnce), restoreMs (*plugin, refusedAtOnce));

        const auto ms = restoreMs (*plugin, c.state); // once: JUCE keeps the names it has read, a second is quicker
        EXPECT_EQ (shownValues (*plugin), untouched);
        // generous, for a loaded machine: the unbounded reading took seconds. A sanitized build makes every
        // allocation, copy and release of these megabyte buffers, most of them the host's, cost far more and vary
        // from run to run with the machine's load, so the margin grows with it as the tests' time limits do
        EXPECT_LT (ms, 2.0 * hostMs + normalMs + 250.0 * LUMO_TEST_TIME_SCALE)
            << "the host took " << hostMs << " ms, a normal restore " << normalMs;
    }
    ASSERT_GT (cases[0].state.getSize(), (size_t) 3500000);
    expectWorking (*plugin);
}

//==============================================================================
TEST_F (HostileState, ASlotEmptiedByItsTextSavesAndRestoresAgain)
{
    // a size prefix larger than its text can hold empties slot B
    auto lumoState = lumoStateOf (project);
    ASSERT_NE (lumoState, nullptr);
    setSlotChildText (*lumoState, "STATE_B", "2.AB");
    restore (withLumoState (project, *lumoState));
    EXPECT_EQ (shownValues (*plugin), expected);

    const auto saved = lumoStateOf (saveState (*plugin));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getChildByName ("STATE_B")->getAllSubText(), "0.");
    expectWorking (*plugin);
}

} // namespace
} // namespace lumo::host
