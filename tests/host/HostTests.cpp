// What a host sees of the built LUMO.vst3: identity, layouts, parameters, texts and processing.

#include "HostedLumo.h"

#include "tests/support/Signals.h"

namespace lumo::host
{
namespace
{

using juce::AudioChannelSet;

// Checks the description the scan produced first, then the loaded instance itself; the category is
// matched by substring, so extra words in it don't fail the test.
TEST_F (HostedLumo, ReportsItsIdentity)
{
    const auto& d = host.description();
    EXPECT_EQ (d.name, "LUMO");
    EXPECT_EQ (d.manufacturerName, "Zolvex");
    EXPECT_EQ (d.version, "1.3.4");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_TRUE (d.category.contains ("Dynamics")) << d.category;
    EXPECT_FALSE (d.isInstrument);

    EXPECT_EQ (plugin->getName(), "LUMO");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

//==============================================================================
struct LayoutCase
{
    const char* name;
    AudioChannelSet input, output;
    bool accepted;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the channel sets.
void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each parameter value runs as its own test, with a fresh instance from HostedLumo's SetUp.
class HostedLayout : public HostedLumo, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P (HostedLayout, IsAcceptedOnlyForMatchingMonoOrStereo)
{
    const auto& c = GetParam();
    EXPECT_EQ (plugin->checkBusesLayoutSupported (makeLayout (c.input, c.output)), c.accepted);
}

// Only equal mono or equal stereo buses pass; mono to stereo, stereo to mono and equal 5.1 buses
// are refused. The name generator turns each case name into the test name, so names must stay
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (
    Layouts,
    HostedLayout,
    ::testing::Values (LayoutCase { "MonoToMono", AudioChannelSet::mono(), AudioChannelSet::mono(), true },
                       LayoutCase { "StereoToStereo", AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
                       LayoutCase { "MonoToStereo", AudioChannelSet::mono(), AudioChannelSet::stereo(), false },
                       LayoutCase { "StereoToMono", AudioChannelSet::stereo(), AudioChannelSet::mono(), false },
                       LayoutCase {
                           "FivePointOne", AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* group;
    float defaultValue; // normalised, as the host reads it
};

// Host order, names, groups and defaults as a user of the plug-in sees them.
constexpr ParameterRow expectedParameters[] = {
    { "bypassOn", "Bypass", "General", 0.0f },
    { "inputGain", "Input", "General", 0.5f },
    { "outputGain", "Output", "General", 0.5f },
    { "releaseMs", "Release", "Compressor", 0.5f },
    { "threshold", "Threshold", "Compressor", 0.55f },
    { "kneeHard", "Soft Knee", "Compressor", 0.0f },
    { "detectorPeak", "Detector", "Compressor", 1.0f },
    { "autoRelease", "Auto Release Mode", "Compressor", 0.0f },
    { "autoGainOn", "Auto Gain", "Advanced", 0.0f },
    { "dualMono", "Dual Mono", "Advanced", 0.0f },
    { "mix", "Global Mix", "Advanced", 1.0f },
    { "outputHpf", "Output HPF", "Advanced", 0.0f },
    { "outputLpf", "Output LPF", "Advanced", 1.0f },
    { "mode", "Compressor Type", "Advanced", 0.0f },
    { "safeMode", "Limiter Mode", "Advanced", 0.5f },
    { "scHpf", "Sidechain HPF", "Advanced", 0.0f },
    { "depth", "Depth", "Character", 0.5f },
    { "tilt", "Tone", "Character", 0.5f },
    { "clarity", "Clarity", "Character", 0.5f },
    { "drive", "Drive", "Character", 0.0f },
    { "detail", "Detail", "Character", 0.0f },
    { "trafoOn", "Transformer", "Character", 1.0f },
};

// Row i of expectedParameters is host index i, so a reordering fails at the index where it
// happens.
TEST_F (HostedLumo, ShowsTheTwentyTwoParametersInOrderWithNamesGroupsAndDefaults)
{
    const auto& hosted = plugin->getParameters();
    constexpr auto numOurs = (int) std::size (expectedParameters);
    // ASSERT stops the test before the loop when the counts differ, so hosted[i] is never read
    // past its end.
    ASSERT_EQ (hosted.size(), numOurs) << "our parameters, and none the wrapper adds of its own";

    for (int i = 0; i < numOurs; ++i)
    {
        const auto& row = expectedParameters[i];
        SCOPED_TRACE (row.id);
        auto& p = *hosted[i];
        EXPECT_EQ (ourParameterId (p), row.id) << "at host index " << i;
        // 1024 is a maximum length well above any name here, so no name is cut short.
        EXPECT_EQ (p.getName (1024), row.name);
        EXPECT_EQ (groupNameOf (*plugin, p), row.group);
        EXPECT_NEAR (p.getDefaultValue(), row.defaultValue, 1.0e-6f);
        // Both the declared default and the current value are compared within 1e-6, since
        // normalised values are floats.
        EXPECT_NEAR (p.getValue(), row.defaultValue, 1.0e-6f) << "a fresh instance starts at the defaults";
        EXPECT_TRUE (p.isAutomatable());
    }

    // Row 0 is bypassOn, so the host's bypass parameter must be the first hosted one.
    EXPECT_EQ (plugin->getBypassParameter(), hosted.getFirst()) << "the host's bypass is bypassOn";
}

//==============================================================================
struct TextCase
{
    const char* id;
    float normalised;
    const char* text;
};

TEST_F (HostedLumo, CustomParametersShowTheirOwnTexts)
{
    // Worked examples: releaseMs rises linearly over the lower half, from 10 at 0 to 100 at 0.5,
    // so 0.25 gives 10 + 0.5 × 90 = 55. scHpf has 242 steps: normalised × 241 is the index, index
    // 0 shows Off and index n ≥ 1 shows n + 9 Hz, so 11/241 gives 20 Hz and 1 gives 250 Hz.
    // outputHpf is off up to 0.02, outputLpf from 0.98 up.
    const TextCase cases[] = {
        { "releaseMs", 0.0f, "10.00" },
        { "releaseMs", 0.25f, "55.00" }, // the lower half of the travel is linear
        { "releaseMs", 0.5f, "100.00" },
        { "releaseMs", 1.0f, "1500.00" },
        { "outputHpf", 0.0f, "OFF" },
        { "outputHpf", 0.02f, "OFF" }, // the whole off zone
        { "outputHpf", 0.021f, "10" }, // just past it the filter starts at 10 Hz
        { "outputHpf", 0.1f, "41" },
        { "outputHpf", 0.51f, "200" },
        { "outputHpf", 1.0f, "20000" },
        { "outputLpf", 0.0f, "10" },
        { "outputLpf", 0.49f, "2000" },
        { "outputLpf", 0.75f, "6786" },
        { "outputLpf", 0.979f, "19906" },
        { "outputLpf", 0.98f, "OFF" },
        { "outputLpf", 1.0f, "OFF" },
        { "scHpf", 0.0f, "Off" },
        { "scHpf", 1.0f / 241.0f, "10 Hz" },
        { "scHpf", 11.0f / 241.0f, "20 Hz" },
        { "scHpf", 1.0f, "250 Hz" },
    };

    for (const auto& c : cases)
    {
        // The trace names the id and the value, so a failure among the twenty cases says which one
        // it was.
        SCOPED_TRACE (testing::Message() << c.id << " at " << c.normalised);
        EXPECT_EQ (parameter (c.id).getText (c.normalised, 1024), c.text);
    }

    // The upper half of the release travel follows the skewed curve.
    EXPECT_NEAR (parameter ("releaseMs").getText (0.75f, 1024).getFloatValue(), 474.8f, 0.1f);
}

// typed is what a user enters; shown is the text the parsed value must display.
struct TextRoundTrip
{
    const char* id;
    const char* typed;
    const char* shown;
};

TEST_F (HostedLumo, TypedTextsOfCustomParametersComeBackAsTheirValues)
{
    // Typed values beyond a range clamp to its end (scHpf 400 gives 250 Hz, outputLpf 5 gives 10),
    // except that above 20000 outputLpf turns OFF; "off" is matched in any case and with spaces
    // around it. Rounding differs: scHpf takes both 9.5 and 10.5 to 10 Hz, outputHpf takes 10.5 to
    // 11.
    const TextRoundTrip cases[] = {
        { "scHpf", "120", "120 Hz" },
        { "scHpf", "120 Hz", "120 Hz" }, // its own text parses back
        { "scHpf", "9", "Off" },
        { "scHpf", "-40", "Off" },
        { "scHpf", "400", "250 Hz" },
        { "scHpf", "OFF", "Off" },
        { "scHpf", "9.5", "10 Hz" }, // halves go to the even neighbour
        { "scHpf", "10.5", "10 Hz" },
        { "outputHpf", "1000", "1000" },
        { "outputHpf", "1000 Hz", "1000" },
        { "outputHpf", "off", "OFF" },
        { "outputHpf", "9.4", "OFF" },
        { "outputHpf", "10.5", "11" }, // halves away from zero
        { "outputHpf", "25000", "20000" },
        { "outputLpf", "1000", "1000" },
        { "outputLpf", "1000 Hz", "1000" },
        { "outputLpf", "5", "10" },
        { "outputLpf", "19998.5", "19999" },
        { "outputLpf", "20000.5", "OFF" },
        { "outputLpf", " Off ", "OFF" },
        { "releaseMs", "100", "100.00" },
        { "releaseMs", "474.8", "474.80" },
        { "releaseMs", "5", "10.00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " typed as '" << c.typed << "'");
        auto& p = parameter (c.id);
        // The parsed normalised value is shown and parsed again; the second parse must land within
        // 1e-6 of the first, so a displayed text never drifts when typed back.
        const auto value = p.getValueForText (c.typed);
        EXPECT_EQ (p.getText (value, 1024), c.shown);
        EXPECT_NEAR (p.getValueForText (p.getText (value, 1024)), value, 1.0e-6f) << "a shown text is a fixed point";
    }

    // By the n + 9 Hz rule, 120 Hz is index 111, so its normalised value is 111/241.
    EXPECT_NEAR (parameter ("scHpf").getValueForText ("120 Hz"), 111.0f / 241.0f, 1.0e-6f) << "index 111";
    // Off sits at opposite ends of the two filters: 0 for the high-pass and 1 for the low-pass,
    // the same zones the text table shows as OFF.
    EXPECT_EQ (parameter ("outputHpf").getValueForText ("off"), 0.0f);
    EXPECT_EQ (parameter ("outputLpf").getValueForText ("off"), 1.0f);
}

//==============================================================================
/** Whatever the engine makes of the signal must be finite, free of subnormal numbers and not silenced. */
void expectSoundOutput (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
{
    // ASSERT ends the check on a shape mismatch, so no level check runs on buffers of different
    // shapes.
    ASSERT_EQ (out.getNumChannels(), in.getNumChannels());
    ASSERT_EQ (out.getNumSamples(), in.getNumSamples());
    EXPECT_TRUE (lumo::test::isFiniteAndNormal (out));

    for (int channel = 0; channel < out.getNumChannels(); ++channel)
        EXPECT_GT (lumo::test::peakDb (out, channel), -40.0f) << "channel " << channel;
}

// One render: the channel count for both buses, and the rate and block size given to prepareToPlay
// and to render.
struct RenderCase
{
    const char* name;
    int numChannels;
    double sampleRate;
    int blockSize;
};

void PrintTo (const RenderCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostedRender : public HostedLumo, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P (HostedRender, ComesOutSound)
{
    const auto& c = GetParam();
    // ASSERT ends the test if the instance refuses the channel count, before prepareToPlay is
    // reached.
    ASSERT_TRUE (useChannels (*plugin, c.numChannels));
    plugin->prepareToPlay (c.sampleRate, c.blockSize);

    const auto in = toneBursts (c.sampleRate, 0.6, c.numChannels);
    // out starts as a copy of in and is processed in place; in stays as the reference for the
    // shape checks.
    auto out = in;
    render (*plugin, out, c.blockSize);
    plugin->releaseResources();

    expectSoundOutput (in, out);
}

// Stereo at 48 kHz in 512-sample blocks, and mono at 44.1 kHz in 100-sample blocks, a size that is
// not a power of two.
INSTANTIATE_TEST_SUITE_P (Renders,
                          HostedRender,
                          ::testing::Values (RenderCase { "Stereo", 2, 48000.0, 512 },
                                             RenderCase { "Mono", 1, 44100.0, 100 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
} // namespace lumo::host
