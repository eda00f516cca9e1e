// Every parameter as a host's generic view and automation lanes use it: texts, names, defaults and the bypass.

#include "HostedLumo.h"

#include "engine/ParameterIds.h"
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
    return (found != tolerances.end() ? found->second : 0.5f) + 1.0e-6f; // the wrapper's bypass is a switch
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

TEST_F (HostedLumo, HostSeesExactlyOneBypassWhichPassesAudioUntouched)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, plugin->getParameters().getLast());
    EXPECT_TRUE (ourParameterId (*bypass).isEmpty()) << "the wrapper's own, next to our bypassOn";
    EXPECT_EQ (bypass->getNumSteps(), 2);

    prepare (*plugin, 2, 48000.0, 512);
    juce::String error;
    ASSERT_TRUE (setParameterFromText (*plugin, "threshold", "-40", error)) << error;
    ASSERT_TRUE (setParameterFromText (*plugin, "outputGain", "12", error)) << error;
    bypass->setValue (1.0f);

    const auto in = lumo::test::noise (4, 4096);
    auto out = in;
    render (*plugin, out, 512);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (channel, i), in.getSample (channel, i)) << "channel " << channel << ", " << i;
}

TEST_F (HostedLumo, EditControllerFlagsOneBypassAndLetsHostsAutomateTheRest)
{
    std::vector<ControllerParameter> parameters;
    juce::String error;
    ASSERT_TRUE (readControllerParameters (builtBundle(), parameters, error)) << error;
    ASSERT_EQ (parameters.size(), ParamIds::all.size() + 1);

    std::set<juce::uint32> ids, expectedIds;

    for (const auto* id : ParamIds::all)
        expectedIds.insert ((juce::uint32) hostedParameterId (id).getLargeIntValue());

    int numBypasses = 0;

    for (const auto& p : parameters)
    {
        SCOPED_TRACE (p.title.toStdString());
        EXPECT_TRUE (ids.insert (p.id).second) << "parameter id " << p.id << " twice";
        EXPECT_EQ (p.flags & vst3Flags::isProgramChange, 0) << "one program needs no program-change parameter";
        EXPECT_GE (p.defaultValue, 0.0);
        EXPECT_LE (p.defaultValue, 1.0);

        if ((p.flags & vst3Flags::isBypass) != 0)
        {
            ++numBypasses;
            EXPECT_EQ (p.stepCount, 1);
            continue;
        }

        EXPECT_NE (p.flags & vst3Flags::canAutomate, 0);
        EXPECT_EQ (p.flags & (vst3Flags::isReadOnly | vst3Flags::isHidden), 0);
        EXPECT_EQ (expectedIds.count (p.id), 1u) << "id " << p.id << " is none of ours";
    }

    EXPECT_EQ (numBypasses, 1);
}

} // namespace
} // namespace lumo::host
