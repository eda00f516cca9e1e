// Every parameter as a host's generic view and automation lanes use it: texts, names, defaults, the bypass and the
// choices.

#include "HostedLumo.h"

#include "engine/ParameterTable.h"
#include "tests/support/Signals.h"

#include <map>
#include <set>

namespace lumo::host
{
namespace
{

/** How far, in normalised terms, a parameter's value may move when its own text is typed back: one step of its
    interval (half a step for switches and choices, which snap to the nearest). Both output filters' off zones
    (the outer 2 % of their travel) all read "OFF" and come back as the off end. */
float textTolerance (const juce::String& ourId)
{
    static const std::map<juce::String, float> tolerances {
        { "bypassOn", 0.5f },         { "inputGain", 0.01f / 90.0f }, { "outputGain", 0.01f / 60.0f },
        { "releaseMs", 1.0e-4f },     { "threshold", 0.01f / 40.0f }, { "kneeHard", 0.5f },
        { "detectorPeak", 0.5f },     { "autoRelease", 0.5f },        { "autoGainOn", 0.5f },
        { "dualMono", 0.5f },         { "mix", 0.001f },              { "outputHpf", 0.0201f },
        { "outputLpf", 0.0201f },     { "mode", 1.0f / 6.0f },        { "safeMode", 0.25f },
        { "scHpf", 1.0f / 241.0f },   { "depth", 0.01f / 48.0f },     { "tilt", 0.01f / 24.0f },
        { "clarity", 0.01f / 24.0f }, { "drive", 0.001f },            { "detail", 0.01f / 10.0f },
        { "trafoOn", 0.5f },
    };

    const auto found = tolerances.find (ourId);
    return (found != tolerances.end() ? found->second : 0.5f) + 1.0e-6f; // anything the wrapper adds is a switch
}

juce::String nameForTrace (juce::AudioProcessorParameter& p)
{
    const auto id = ourParameterId (p);
    return id.isNotEmpty() ? id : "the wrapper's " + p.getName (64);
}

TEST_F (HostedLumo, EveryParameterTextTypedBackGivesTheSameValue)
{
    juce::Random random (2024);

    for (auto* p : plugin->getParameters())
    {
        const auto id = ourParameterId (*p);
        SCOPED_TRACE (nameForTrace (*p).toStdString());

        for (int trial = 0; trial < 60; ++trial)
        {
            const auto value = trial == 0 ? 0.0f : trial == 1 ? 1.0f : random.nextFloat();
            const auto text = p->getText (value, 1024);
            const auto parsed = p->getValueForText (text);
            EXPECT_EQ (p->getText (parsed, 1024), text) << "at " << value;
            EXPECT_NEAR (parsed, value, textTolerance (id)) << "'" << text << "' at " << value;
        }
    }
}

TEST_F (HostedLumo, EveryParameterHasASaneNameAndDefault)
{
    std::set<juce::String> ourNames;

    for (auto* p : plugin->getParameters())
    {
        SCOPED_TRACE (nameForTrace (*p).toStdString());
        const auto name = p->getName (1024);
        EXPECT_TRUE (name.isNotEmpty());
        EXPECT_EQ (name, name.trim());
        EXPECT_LE (name.length(), 127) << "a VST3 name holds 128 UTF-16 units with its terminator";
        EXPECT_TRUE (p->isAutomatable());

        const auto defaultValue = p->getDefaultValue();
        EXPECT_GE (defaultValue, 0.0f);
        EXPECT_LE (defaultValue, 1.0f);
        EXPECT_NEAR (p->getValue(), defaultValue, 1.0e-6f);
        EXPECT_NEAR (p->getValueForText (p->getText (defaultValue, 1024)), defaultValue, 1.0e-6f)
            << "the default is shown exactly";

        if (ourParameterId (*p).isNotEmpty())
        {
            EXPECT_TRUE (ourNames.insert (name).second) << "two of our parameters are called " << name;
        }
    }
}

TEST_F (HostedLumo, HostSeesOneBypassAndItIsOurOwn)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (ourParameterId (*bypass), "bypassOn");
    EXPECT_EQ (bypass->getNumSteps(), 2);
    EXPECT_EQ (plugin->getParameters().size(), (int) ParamIds::all.size()) << "the wrapper adds none of its own";

    for (auto* p : plugin->getParameters())
        if (p != bypass)
            EXPECT_NE (p->getName (1024), "Bypass") << "a second Bypass, " << nameForTrace (*p);
}

/** Sample i of one channel of the host's bypassed render against the same settings never bypassed: 1 is the
    processed output, 0 the dry input. */
float wetShare (const juce::AudioBuffer<float>& dry,
                const juce::AudioBuffer<float>& processed,
                const juce::AudioBuffer<float>& bypassed,
                int channel,
                int i)
{
    const auto d = dry.getSample (channel, i);
    return (bypassed.getSample (channel, i) - d) / (processed.getSample (channel, i) - d);
}

TEST_F (HostedLumo, HostsBypassButtonCrossfadesLikeOurBypass)
{
    // Two instances with the same settings hear the same noise; the host switches one's bypass on after 2048
    // samples and off again after 6144. The engine keeps running underneath, so the other one is the processed
    // signal that the fade leaves and returns to.
    constexpr int block = 512, switchOn = 2048, switchOff = 6144, fadeLength = 960; // 20 ms at 48 kHz
    auto reference = load();
    ASSERT_NE (reference, nullptr);

    for (auto* instance : { plugin.get(), reference.get() })
    {
        prepare (*instance, 2, 48000.0, block);
        juce::String error;
        ASSERT_TRUE (setParameterFromText (*instance, "threshold", "-40", error)) << error;
        ASSERT_TRUE (setParameterFromText (*instance, "outputGain", "12", error)) << error;
    }

    const auto dry = lumo::test::noise (4, 10240);
    auto processed = dry;
    render (*reference, processed, block);

    auto bypassed = dry;
    const auto renderPart = [&] (int start, int end) {
        juce::AudioBuffer<float> part (bypassed.getArrayOfWritePointers(), 2, start, end - start);
        render (*plugin, part, block);
    };
    renderPart (0, switchOn);
    plugin->getBypassParameter()->setValue (1.0f);
    renderPart (switchOn, switchOff);
    plugin->getBypassParameter()->setValue (0.0f);
    renderPart (switchOff, dry.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));

        for (int i = 0; i < switchOn; ++i)
            ASSERT_EQ (bypassed.getSample (channel, i), processed.getSample (channel, i)) << "before, at " << i;

        // from the processed output to the dry input, steadily, in 20 ms
        auto lastShare = 1.0f;
        for (int i = switchOn; i < switchOn + fadeLength; ++i)
        {
            if (std::abs (processed.getSample (channel, i) - dry.getSample (channel, i)) < 0.05f)
                continue; // too close to tell the two apart
            const auto share = wetShare (dry, processed, bypassed, channel, i);
            ASSERT_LE (share, lastShare + 1.0e-3f) << "at " << i;
            ASSERT_GE (share, -1.0e-3f) << "at " << i;
            lastShare = share;
        }
        const auto halfway = switchOn + fadeLength / 2;
        EXPECT_NEAR (wetShare (dry, processed, bypassed, channel, halfway), 0.5f, 0.1f) << "10 ms in";

        for (int i = switchOn + fadeLength; i < switchOff; ++i)
            ASSERT_EQ (bypassed.getSample (channel, i), dry.getSample (channel, i)) << "bypassed, at " << i;

        // and back again
        EXPECT_NEAR (wetShare (dry, processed, bypassed, channel, switchOff + fadeLength / 2), 0.5f, 0.1f);

        for (int i = switchOff + fadeLength; i < dry.getNumSamples(); ++i)
            ASSERT_NEAR (bypassed.getSample (channel, i), processed.getSample (channel, i), 1.0e-6f)
                << "after, at " << i;
    }
}

TEST_F (HostedLumo, EditControllerFlagsOurBypassAndBothChoicesAsLists)
{
    std::vector<ControllerParameter> parameters;
    juce::String error;
    ASSERT_TRUE (readControllerParameters (builtBundle(), parameters, error)) << error;
    ASSERT_EQ (parameters.size(), ParamIds::all.size()) << "the wrapper adds no parameter of its own";

    std::set<juce::uint32> ids;
    std::map<juce::uint32, juce::String> ourIds;

    for (const auto* id : ParamIds::all)
        ourIds[(juce::uint32) hostedParameterId (id).getLargeIntValue()] = id;

    // what a host's generic view and automation lanes make of the parameters: a switch for bypassOn, which is
    // the host's bypass, lists of names for both choices, with as many steps as they have names, less one
    const std::map<juce::String, std::pair<int, int>> special {
        { "bypassOn", { vst3Flags::isBypass, 1 } },
        { "mode", { vst3Flags::isList, 3 } },
        { "safeMode", { vst3Flags::isList, 2 } },
    };

    for (const auto& p : parameters)
    {
        SCOPED_TRACE (p.title.toStdString());
        EXPECT_TRUE (ids.insert (p.id).second) << "parameter id " << p.id << " twice";
        ASSERT_EQ (ourIds.count (p.id), 1u) << "id " << p.id << " is none of ours";
        const auto& ourId = ourIds[p.id];

        EXPECT_NE (p.flags & vst3Flags::canAutomate, 0);
        EXPECT_EQ (p.flags & (vst3Flags::isReadOnly | vst3Flags::isHidden), 0);
        EXPECT_EQ (p.flags & vst3Flags::isProgramChange, 0) << "one program needs no program-change parameter";
        EXPECT_GE (p.defaultValue, 0.0);
        EXPECT_LE (p.defaultValue, 1.0);

        const auto found = special.find (ourId);
        const auto expectedFlags = found != special.end() ? found->second.first : 0;
        EXPECT_EQ (p.flags & (vst3Flags::isBypass | vst3Flags::isList), expectedFlags) << ourId;

        if (found != special.end())
            EXPECT_EQ (p.stepCount, found->second.second) << ourId;

        EXPECT_EQ (p.title == "Bypass", ourId == "bypassOn") << ourId;
    }
}

} // namespace
} // namespace lumo::host
