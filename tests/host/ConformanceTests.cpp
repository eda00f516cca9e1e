// What a strict host throws at the built bundle: many instances, unusual rates and block sizes, hostile input and
// dense automation (that the process call allocates nothing is counted in ProcessAllocationTests.cpp).

#include "HostedLumo.h"
#include "ProcessCall.h"

#include "tests/support/Signals.h"

namespace lumo::host
{
namespace
{

using lumo::test::isFiniteAndNormal;

/** Renders the audio in place and reports whether everything that came out is finite and normal. */
testing::AssertionResult rendersSound (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float> audio, int block)
{
    // The buffer is taken by value, so the caller's input is not changed; the check reads this
    // copy after rendering.
    render (plugin, audio, block);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (const auto x = audio.getSample (channel, i); ! (std::isfinite (x) && (x == 0.0f || std::isnormal (x))))
                return testing::AssertionFailure() << "channel " << channel << ", sample " << i << " is " << x;

    return testing::AssertionSuccess();
}

/** A square wave between -1 and +1: the loudest a host can send. */
juce::AudioBuffer<float> fullScale (int numSamples, int numChannels = 2)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (channel, i, (i / 24) % 2 == 0 ? 1.0f : -1.0f);

    return audio;
}

//==============================================================================
TEST_F (HostedLumo, SurvivesBeingCreatedAndDestroyedManyTimes)
{
    // Releases the fixture's own instance before the loop starts loading fresh ones.
    plugin.reset();

    for (int round = 0; round < 15; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        prepare (*instance, 2, 48000.0, 256);
        EXPECT_TRUE (rendersSound (*instance, lumo::test::noise (round, 256), 256));
        // Instances from odd rounds are never released; they are destroyed at the end of their
        // iteration while still prepared.
        if (round % 2 == 0)
            instance->releaseResources(); // the others are destroyed while still prepared
    }
}

TEST_F (HostedLumo, KeepsInstancesAliveAtOnceIndependent)
{
    // Two instances set alike must sound alike while others with other settings, rates and layouts run in
    // between: nothing of one instance may leak into another.
    struct Setup
    {
        double sampleRate;
        int numChannels;
        const char* threshold;
    };

    // The first and last setups are identical, so their outputs must match. The second differs
    // only in threshold. The mono 44.1 kHz instance runs in between them.
    const Setup setups[] = {
        { 48000.0, 2, "-18" }, { 48000.0, 2, "-33" }, { 44100.0, 1, "-40" }, { 48000.0, 2, "-18" }
    };
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<juce::AudioBuffer<float>> outputs;

    for (const auto& setup : setups)
    {
        instances.push_back (load (setup.sampleRate, 128));
        ASSERT_NE (instances.back(), nullptr);
        juce::String error;
        ASSERT_TRUE (setParameterFromText (*instances.back(), "threshold", setup.threshold, error)) << error;
        prepare (*instances.back(), setup.numChannels, setup.sampleRate, 128);
        // Every buffer uses seed 3, so matching setups receive the same input. Each buffer is
        // processed in place and ends up holding that instance's output.
        outputs.push_back (lumo::test::noise (3, 128 * 32, 0.5f, setup.numChannels));
    }

    // Every buffer is 128 × 32 = 4096 samples long. Each pass gives one 128-sample block to each
    // instance in turn, interleaving all of them.
    for (int start = 0; start < outputs.front().getNumSamples(); start += 128)
    {
        for (size_t i = 0; i < instances.size(); ++i)
        {
            // This buffer refers to the instance's own storage at offset start without copying, so
            // processBlock writes straight into outputs.
            juce::AudioBuffer<float> block (
                outputs[i].getArrayOfWritePointers(), outputs[i].getNumChannels(), start, 128);
            juce::MidiBuffer midi;
            instances[i]->processBlock (block, midi);
        }
    }

    for (const auto& output : outputs)
        EXPECT_TRUE (isFiniteAndNormal (output));

    // Uses exact float comparison, because identical settings and input are expected to produce
    // identical samples.
    const auto differs = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (channel, i) != b.getSample (channel, i))
                    return true;
        return false;
    };

    EXPECT_FALSE (differs (outputs[0], outputs[3])) << "the same settings and input give the same output";
    // The second instance's threshold is -33 against the first's -18, so its output must differ
    // somewhere.
    EXPECT_TRUE (differs (outputs[0], outputs[1])) << "a lower threshold is heard";
}

//==============================================================================
struct RateCase
{
    const char* name;
    double sampleRate;
};

void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostedAtRate : public HostedLumo, public ::testing::WithParamInterface<RateCase>
{
};

TEST_P (HostedAtRate, KeepsOutputFiniteAndNormalForAnyInputAndSettings)
{
    const auto rate = GetParam().sampleRate;
    constexpr int block = 512;
    // The length is at least four blocks and at least a quarter second. For example, 22050 Hz
    // gives 5512 samples, while 1234.5678 Hz gives 308, so the 2048-sample minimum applies.
    const auto length = juce::jmax (4 * block, (int) (0.25 * rate));
    prepare (*plugin, 2, rate, block);

    struct Input
    {
        const char* name;
        juce::AudioBuffer<float> audio;
    };

    // Each input is built once. rendersSound works on a copy, so the same buffers are reused for
    // the random settings below.
    const Input inputs[] = {
        { "noise", lumo::test::noise (7, length) },
        { "silence", lumo::test::constant (0.0f, length) },
        { "DC", lumo::test::constant (0.5f, length) },
        { "full scale", fullScale (length) },
    };

    for (const auto& input : inputs)
        EXPECT_TRUE (rendersSound (*plugin, input.audio, block)) << input.name;

    // The seed comes from the rounded rate, so each rate gets its own random settings, but the
    // same ones on every run.
    juce::Random random (juce::roundToInt (rate));

    // The setting index also selects the input, so each of the four inputs is paired with one
    // random setting.
    for (int setting = 0; setting < 4; ++setting)
    {
        setRandomly (*plugin, random);
        EXPECT_TRUE (rendersSound (*plugin, inputs[setting].audio, block))
            << inputs[setting].name << " with random setting " << setting;
    }
}

// Includes non-integer rates. The names use underscores in place of decimal points because gtest
// accepts only letters, digits and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P (Rates,
                          HostedAtRate,
                          ::testing::Values (RateCase { "Rate22050", 22050.0 },
                                             RateCase { "Rate32000", 32000.0 },
                                             RateCase { "Rate44100", 44100.0 },
                                             RateCase { "Rate48000", 48000.0 },
                                             RateCase { "Rate88200", 88200.0 },
                                             RateCase { "Rate96000", 96000.0 },
                                             RateCase { "Rate192000", 192000.0 },
                                             RateCase { "Rate384000", 384000.0 },
                                             RateCase { "Rate1234_5678", 1234.5678 },
                                             RateCase { "Rate12345_678", 12345.678 },
                                             RateCase { "Rate123456_78", 123456.78 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST_F (HostedLumo, TakesEmptyBlocks)
{
    prepare (*plugin, 2, 48000.0, 512);
    // A buffer with two channels and zero samples.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    plugin->processBlock (empty, midi);
    // After an empty block, normal rendering must still produce valid output.
    EXPECT_TRUE (rendersSound (*plugin, lumo::test::noise (1, 512), 512));
    plugin->processBlock (empty, midi);
    EXPECT_TRUE (rendersSound (*plugin, lumo::test::noise (2, 512), 512));
}

TEST_F (HostedLumo, TakesSingleSampleBlocks)
{
    prepare (*plugin, 2, 48000.0, 512);
    // A block size of 1 means 4800 separate process calls.
    EXPECT_TRUE (rendersSound (*plugin, lumo::test::noise (1, 4800), 1));
}

TEST_F (HostedLumo, TakesBlocksOfChangingSizeUpToThePreparedMaximum)
{
    constexpr int maximum = 1024;
    prepare (*plugin, 2, 44100.0, maximum);
    juce::Random random (11);
    juce::MidiBuffer midi;

    for (int call = 0; call < 200; ++call)
    {
        // Every 50th call (calls 0, 50, 100 and 150) uses the maximum size. The other calls pick a
        // size from 0 to 1024 inclusive, so zero-length blocks can also occur.
        const auto size = call % 50 == 0 ? maximum : random.nextInt ({ 0, maximum + 1 });
        auto audio = lumo::test::noise (call, size);
        plugin->processBlock (audio, midi);
        ASSERT_TRUE (isFiniteAndNormal (audio)) << "call " << call << " of " << size << " samples";
    }
}

TEST_F (HostedLumo, TakesBlocksLongerThanTheHostSetUp)
{
    // A host promises the longest block it will send, and the plug-in's buffers are sized to it; a host that sends
    // more anyway must still get every sample processed, not its buffers overrun.
    for (const auto numChannels : { 1, 2 })
    {
        SCOPED_TRACE (testing::Message() << numChannels << " channels");
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        prepare (*instance, numChannels, 48000.0, 64);
        // The call is set up for 8192 samples, 128 times the 64 for which the instance was
        // prepared.
        ProcessCall call (*instance, numChannels, 8192);
        ASSERT_TRUE (call.isReady());

        // The sizes go beyond the prepared maximum, match it exactly, and fall one sample on
        // either side of it.
        for (const auto numSamples : { 8192, 64, 1000, 65, 63, 8192 })
        {
            ASSERT_TRUE (call.process (numSamples)) << numSamples << " samples";
            EXPECT_TRUE (call.outputIsFiniteAndNormal()) << numSamples << " samples";
            // Output near the end of each block must still carry sound, which shows that the
            // samples past the prepared length were processed.
            EXPECT_GT (call.outputPeak (numSamples - 32), 0.01f) << "the end of a block of " << numSamples;
        }
    }
}

TEST_F (HostedLumo, TakesPrepareAgainWithoutRelease)
{
    prepare (*plugin, 2, 44100.0, 128);
    EXPECT_TRUE (rendersSound (*plugin, lumo::test::noise (1, 1024), 128));
    // prepareToPlay is called again with a new rate and block size, without calling
    // releaseResources first.
    plugin->prepareToPlay (96000.0, 2048);
    EXPECT_TRUE (rendersSound (*plugin, lumo::test::noise (2, 8192), 2048));
    plugin->prepareToPlay (22050.0, 64);
    EXPECT_TRUE (rendersSound (*plugin, lumo::test::noise (3, 1024), 64));
}

//==============================================================================
TEST_F (HostedLumo, FollowsAutomationOfEveryParameterEvery32Samples)
{
    // New random values are set before each 32-sample block, so 24000 / 32 = 750 blocks each run
    // under different settings.
    constexpr int block = 32;
    prepare (*plugin, 2, 48000.0, 512);
    juce::Random random (32);
    const auto input = lumo::test::noise (5, 24000);
    auto audio = input;

    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        setRandomly (*plugin, random);
        // This buffer aliases audio, so when the loop ends, audio holds all of the processed
        // output.
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
        juce::MidiBuffer midi;
        plugin->processBlock (part, midi);
    }

    EXPECT_TRUE (isFiniteAndNormal (audio));
}

struct BadInput
{
    const char* name;
    float value;
};

void PrintTo (const BadInput& c, std::ostream* os)
{
    *os << c.name;
}

class HostedAfterBadInput : public HostedLumo, public ::testing::WithParamInterface<BadInput>
{
};

TEST_P (HostedAfterBadInput, RecoversOnTheNextBlock)
{
    constexpr int block = 512;
    prepare (*plugin, 2, 48000.0, block);
    juce::String error;
    // The threshold is set and four blocks of noise are rendered before the bad block arrives.
    ASSERT_TRUE (setParameterFromText (*plugin, "threshold", "-30", error)) << error;
    EXPECT_TRUE (rendersSound (*plugin, lumo::test::noise (1, 4 * block), block));

    // A full block in which every sample holds the parameter's NaN or infinity.
    auto bad = lumo::test::constant (GetParam().value, block);
    juce::MidiBuffer midi;
    plugin->processBlock (bad, midi);

    auto after = lumo::test::noise (3, 16 * block);
    render (*plugin, after, block);

    // Each of the 16 following blocks is checked separately, so a failure names the first block
    // that was still bad.
    for (int b = 0; b < 16; ++b)
    {
        const juce::AudioBuffer<float> part (after.getArrayOfWritePointers(), 2, b * block, block);
        EXPECT_TRUE (isFiniteAndNormal (part)) << "block " << b << " after the bad one";
    }
}

INSTANTIATE_TEST_SUITE_P (BadInputs,
                          HostedAfterBadInput,
                          ::testing::Values (BadInput { "NaN", std::numeric_limits<float>::quiet_NaN() },
                                             BadInput { "PlusInfinity", std::numeric_limits<float>::infinity() },
                                             BadInput { "MinusInfinity", -std::numeric_limits<float>::infinity() }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST_F (HostedLumo, PublishesOneNamedProgram)
{
    // Exactly one program must be published, and its name must be "Default".
    EXPECT_EQ (publishedProgramNames (*plugin), juce::StringArray ("Default"));
}

} // namespace
} // namespace lumo::host
