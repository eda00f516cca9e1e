// From a fixed seed, real preset files (every factory preset, and one as a save writes it) damaged at the byte and
// at the tree level go through the preset load: each must load or be refused within a moment, never crash or hang;
// a refused one changes nothing, a loaded one leaves every parameter in its range and the tree of its type.

#include "state/PresetManager.h"

#include "plugin/LUMOAudioProcessor.h"
#include "resources/EmbeddedResources.h"
#include "state/FactoryPresets.h"
#include "tests/support/Damage.h"
#include "tests/support/ScopedHome.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;

constexpr juce::int64 seed = 0x4c554d4f; // "LUMO"
constexpr int casesPerLayer = 1500;
constexpr double stallMs = 1000.0; // a real preset loads in well under a millisecond

enum class Layer
{
    bytes, // the file's bytes
    tree   // the parameter tree it holds, written back as a save writes it
};

class PresetFileFuzz : public ::testing::TestWithParam<Layer>
{
protected:
    void SetUp() override
    {
        for (const auto& entry : FactoryPresets::makeShippedPresetList())
        {
            int size = 0;
            const auto* data = EmbeddedResources::getNamedResource (
                EmbeddedResources::resourceNameForFile (entry.resourceFileName).toRawUTF8(), size);
            ASSERT_NE (data, nullptr);
            realPresets.emplace_back (data, (size_t) size);
        }

        juce::String displayName;
        ASSERT_TRUE (presets.savePreset ("Saved", displayName).wasOk());
        juce::MemoryBlock saved;
        ASSERT_TRUE (presets.getUserFolder().getChildFile ("Saved.zol").loadFileAsData (saved));
        realPresets.emplace_back (static_cast<const char*> (saved.getData()), saved.getSize());
    }

    std::string damaged (const std::string& real, Layer layer)
    {
        auto text = real;
        if (layer == Layer::bytes)
        {
            damage.damageBytes (text);
            return text;
        }

        auto tree = juce::ValueTree::fromXml (real);
        for (int edit = 0, edits = 1 + damage.below (3); edit < edits; ++edit)
            damage.damageTree (tree);
        const auto xml = tree.createXml();
        return xml != nullptr ? xml->toString().toStdString() : std::string();
    }

    std::vector<float> values()
    {
        std::vector<float> result;
        for (auto* parameter : processor.getParameters())
            result.push_back (parameter->getValue());
        return result;
    }

    /** Loads the file and checks what the load left; false after the first failure. */
    bool survives (const juce::File& file, const juce::String& where, int& loadedCount)
    {
        const auto before = values();
        const auto start = std::chrono::steady_clock::now();
        auto loaded = false;
        {
            const lumo::test::Watchdog watchdog (5s);
            loaded = presets.loadPresetFile (file, PresetManager::BypassOnLoad::keepLive);
        }
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        EXPECT_LT (ms, stallMs) << where;

        EXPECT_TRUE (processor.apvts.state.hasType ("PARAMETERS_LUMO")) << where;
        if (! loaded)
        {
            EXPECT_EQ (values(), before) << where << ": refused, yet something changed";
        }

        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << where << ": " << value;
        }

        loadedCount += loaded ? 1 : 0;
        return ! HasFailure();
    }

    lumo::test::ScopedHome home; // before the processor, which creates the preset folders
    juce::ScopedJuceInitialiser_GUI juce;
    LUMOAudioProcessor processor;
    PresetManager& presets = *processor.getPresetManager();
    std::vector<std::string> realPresets;
    lumo::test::Damage damage { seed };
};

TEST_P (PresetFileFuzz, EveryDamagedPresetLoadsSoundOrIsRefusedWithoutAChange)
{
    const auto layer = GetParam();
    damage = lumo::test::Damage (seed + (juce::int64) layer);
    const auto file = presets.getUserFolder().getChildFile ("Fuzz.zol");

    int loaded = 0;
    for (int i = 0; i < casesPerLayer; ++i)
    {
        const auto text = damaged (realPresets[(size_t) i % realPresets.size()], layer);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        const auto where = juce::String (layer == Layer::bytes ? "bytes" : "tree") + " case " + juce::String (i);
        if (! survives (file, where, loaded))
        {
            const auto kept =
                juce::File::getCurrentWorkingDirectory().getChildFile ("fuzz-preset-" + juce::String (i) + ".zol");
            file.copyFileTo (kept);
            FAIL() << where << " failed; the preset is in " << kept.getFullPathName();
        }
    }

    RecordProperty ("cases", casesPerLayer);
    RecordProperty ("loaded", loaded);
    std::printf ("%d damaged presets: %d loaded, %d refused\n", casesPerLayer, loaded, casesPerLayer - loaded);
}

INSTANTIATE_TEST_SUITE_P (Layers,
                          PresetFileFuzz,
                          ::testing::Values (Layer::bytes, Layer::tree),
                          [] (const auto& testInfo) { return testInfo.param == Layer::bytes ? "Bytes" : "Tree"; });
} // namespace
