/*
 * Checks the parameter layout that hosts see on a constructed processor: 22 parameters in the
 * order of ParamIds::all, four named groups holding them, each default at its normalised position,
 * and choice and stepped parameters snapping to their allowed values. The fixture gives each test
 * its own processor.
 */
#include "engine/ParameterTable.h"
#include "plugin/LUMOAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
// The JUCE initialiser is declared before the processor, so member order constructs it first and
// destroys it last.
class ParameterLayout : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
};

TEST_F (ParameterLayout, HostsSeeTwentyTwoParametersInGroupOrder)
{
    // The flat list that a host sees must follow ParamIds::all index by index.
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 22);
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), juce::String (ParamIds::all[static_cast<size_t> (i)])) << i;
    }

    const std::pair<const char*, std::vector<const char*>> groups[] = {
        { "General", { ParamIds::bypassOn, ParamIds::inputGain, ParamIds::outputGain } },
        { "Compressor",
          { ParamIds::releaseMs, ParamIds::threshold, ParamIds::kneeHard, ParamIds::detectorPeak, ParamIds::autoRelease } },
        { "Advanced",
          { ParamIds::autoGainOn,
            ParamIds::dualMono,
            ParamIds::mix,
            ParamIds::outputHpf,
            ParamIds::outputLpf,
            ParamIds::mode,
            ParamIds::safeMode,
            ParamIds::scHpf } },
        { "Character",
          { ParamIds::depth, ParamIds::tilt, ParamIds::clarity, ParamIds::drive, ParamIds::detail, ParamIds::trafoOn } },
    };
    // false keeps to the top level, so the groups and their parameters are compared without
    // recursing into nested subgroups.
    const auto subgroups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (subgroups.size(), 4);
    for (int g = 0; g < 4; ++g)
    {
        const auto& [name, ids] = groups[g];
        EXPECT_EQ (subgroups[g]->getName(), juce::String (name));
        const auto inGroup = subgroups[g]->getParameters (false);
        ASSERT_EQ (inGroup.size(), static_cast<int> (ids.size())) << name;
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (inGroup[static_cast<int> (i)])->getParameterID(),
                       juce::String (ids[i]));
    }
}

TEST_F (ParameterLayout, DefaultsSitAtTheirNormalisedPositions)
{
    // Positions are normalised, not plain values: for example, safeMode at 0.5 is the middle of
    // its three choices, Safe, and mode at 0 is the first type.
    const std::pair<const char*, float> cases[] = {
        { ParamIds::bypassOn, 0.0f },  { ParamIds::inputGain, 0.5f }, { ParamIds::outputGain, 0.5f },
        { ParamIds::releaseMs, 0.5f }, { ParamIds::threshold, 0.55f }, { ParamIds::kneeHard, 0.0f },
        { ParamIds::detectorPeak, 1.0f }, { ParamIds::autoRelease, 0.0f }, { ParamIds::autoGainOn, 0.0f },
        { ParamIds::dualMono, 0.0f },  { ParamIds::mix, 1.0f },       { ParamIds::outputHpf, 0.0f },
        { ParamIds::outputLpf, 1.0f }, { ParamIds::mode, 0.0f },      { ParamIds::safeMode, 0.5f },
        { ParamIds::scHpf, 0.0f },     { ParamIds::depth, 0.5f },     { ParamIds::tilt, 0.5f },
        { ParamIds::clarity, 0.5f },   { ParamIds::drive, 0.0f },     { ParamIds::detail, 0.0f },
        { ParamIds::trafoOn, 1.0f },
    };
    for (const auto& [id, normalised] : cases)
    {
        // Checks both the declared default and the current value, so a fresh processor starts at
        // its defaults.
        EXPECT_NEAR (parameter (id).getDefaultValue(), normalised, 1.0e-5f) << id;
        EXPECT_NEAR (parameter (id).getValue(), normalised, 1.0e-5f) << id;
    }
    // getName with 64 as the maximum length must give the full display name.
    EXPECT_EQ (parameter (ParamIds::releaseMs).getName (64), "Release");
    EXPECT_EQ (parameter (ParamIds::scHpf).getName (64), "Sidechain HPF");
}

TEST_F (ParameterLayout, ChoicesAndStepsSnapAsHostsExpect)
{
    // Normalised 1.0 is the last mode choice and reads back raw as 3, so mode spans four values.
    parameter (ParamIds::mode).setValueNotifyingHost (1.0f);
    EXPECT_EQ (parameter (ParamIds::mode).getCurrentValueAsText(), "0C");
    EXPECT_EQ (processor.apvts.getRawParameterValue (ParamIds::mode)->load(), 3.0f);

    auto& scHpf = parameter (ParamIds::scHpf);
    // A plain 20.4 is snapped when stored and reads back raw as 20.
    scHpf.setValueNotifyingHost (scHpf.convertTo0to1 (20.4f));
    EXPECT_EQ (processor.apvts.getRawParameterValue (ParamIds::scHpf)->load(), 20.0f);

    const juce::StringArray limiterModes { "Off", "Safe", "Aggro" };
    // The cast yields null, and the test stops, unless safeMode is a choice parameter.
    auto* safeMode = dynamic_cast<juce::AudioParameterChoice*> (&parameter (ParamIds::safeMode));
    ASSERT_NE (safeMode, nullptr);
    EXPECT_EQ (safeMode->choices, limiterModes);
}
} // namespace
