/*
 * Loads each shipped factory preset into a prepared processor, checks that every PARAM value in
 * the preset file's XML reached the matching parameter, then renders a loud and a quiet
 * half-second signal through it. Each render must come out finite and normal, with some signal on
 * every output channel. The suite is instantiated once per entry of the shipped list, and each
 * test is named after that entry's embedded resource name.
 */
#include "resources/EmbeddedResources.h"
#include "state/FactoryPresets.h"
#include "state/PresetManager.h"
#include "tests/support/PreparedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
class FactoryPresetRender : public lumo::test::PreparedProcessor,
                            public ::testing::WithParamInterface<ShippedPresetEntry>
{};

std::string presetTestName (const ::testing::TestParamInfo<ShippedPresetEntry>& info)
{
    // The extension is cut before the name is mapped, because upToLastOccurrenceOf drops the last
    // dot and everything after it.
    return EmbeddedResources::resourceNameForFile (info.param.resourceFileName.upToLastOccurrenceOf (".", false, false))
        .toStdString();
}

juce::AudioBuffer<float> loudSignal (int numSamples)
{
    auto audio = lumo::test::sine (110.0, 48000.0, numSamples, 1.4f); // +3 dBFS: over full scale on purpose
    const auto hiss = lumo::test::noise (7, numSamples, 0.5f);
    // Each channel of the sine gets the same-numbered channel of the noise, so the noise buffer
    // needs at least as many channels as the sine.
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        audio.addFrom (ch, 0, hiss, ch, 0, numSamples);
    return audio;
}
} // namespace

TEST_P (FactoryPresetRender, LoadsEveryValueAndRendersLoudAndQuietSignalsToFiniteOutput)
{
    auto& presets = *processor.getPresetManager();
    const auto file = presets.resolvePresetFile (GetParam().relativePath);
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_TRUE (presets.loadPresetFile (file));

    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto expected = (float) param->getDoubleAttribute ("value");
        // The tolerance is 0.02 plus 0.01% of the value. For "20001.0" that allows about 2.02, and
        // for "0.0" it allows 0.02, which covers float rounding of large frequency values without
        // loosening small ones.
        EXPECT_NEAR (get (id.toRawUTF8()), expected, 0.02f + 1.0e-4f * std::abs (expected)) << id;
    }

    constexpr int numSamples = 24000; // half a second: long enough for every release setting to act
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> input;
    } signals[] = { { "loud", loudSignal (numSamples) },
                    { "quiet", lumo::test::sine (1000.0, 48000.0, numSamples, 0.001f) } };

    for (const auto& s : signals)
    {
        SCOPED_TRACE (s.name);
        // The processor is prepared again before each signal, so the quiet render does not start
        // from the state the loud render left behind.
        processor.prepareToPlay (sampleRate, blockSize);
        const auto output = render (s.input);
        EXPECT_TRUE (lumo::test::isFiniteAndNormal (output));
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            EXPECT_GT (lumo::test::peakDb (output, ch), -100.0f); // something comes out on each channel
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets,
                          FactoryPresetRender,
                          ::testing::ValuesIn (FactoryPresets::makeShippedPresetList()),
                          presetTestName);
