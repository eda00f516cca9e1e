// A loud signal through every stage of the built LUMO.vst3, as a host drives it, under each limiter mode.

#include "HostedLumo.h"

namespace lumo::host
{
namespace
{

struct LimiterCase
{
    const char* name;
    const char* mode; // as a host's text field would type it
    bool isLimited;
};

void PrintTo (const LimiterCase& c, std::ostream* os) { *os << c.name; }

class HostedFullChain : public HostedLumo, public ::testing::WithParamInterface<LimiterCase>
{};

TEST_P (HostedFullChain, LoudSignalThroughEveryStageComesOutFiniteUnderTheCeiling)
{
    const auto& c = GetParam();
    const std::pair<const char*, juce::String> settings[] = {
        { "drive", "0.8" },     { "trafoOn", "1" },       { "depth", "6" },       { "tilt", "-3" },
        { "clarity", "6" },     { "detail", "8" },        { "autoGainOn", "1" },  { "autoRelease", "1" },
        { "outputHpf", "40" },  { "outputLpf", "15000" }, { "mix", "0.9" },       { "inputGain", "18" },
        { "outputGain", "12" }, { "threshold", "-30" },   { "safeMode", c.mode },
    };
    juce::String error;
    for (const auto& [id, text] : settings)
        ASSERT_TRUE (setParameterFromText (*plugin, id, text, error)) << error;

    ASSERT_TRUE (useChannels (*plugin, 2));
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (2, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample (channel, i, (float) std::sin (juce::MathConstants<double>::twoPi * 150.0 * i / 48000.0));
    render (*plugin, audio, 512);
    plugin->releaseResources();

    auto peak = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto x = audio.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (x)) << "channel " << channel << ", sample " << i;
            if (i >= audio.getNumSamples() / 2) // the mode switch itself ramps in over the first block
                peak = juce::jmax (peak, std::abs (x));
        }
    }

    const auto ceiling = juce::Decibels::decibelsToGain (-0.01f);
    if (c.isLimited)
        EXPECT_LE (peak, ceiling + 1.0e-5f);
    else
        EXPECT_GT (peak, 1.1f); // well over full scale: the limiter is what holds the other modes
}

INSTANTIATE_TEST_SUITE_P (Modes,
                          HostedFullChain,
                          ::testing::Values (LimiterCase { "Safe", "Safe", true },
                                             LimiterCase { "Aggro", "Aggro", true },
                                             LimiterCase { "Off", "Off", false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
} // namespace lumo::host
