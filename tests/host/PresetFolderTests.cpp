// What a host's loading of LUMO leaves on disk: the preset folders and the twenty factory presets.

#include "HostedLumo.h"

namespace lumo::host
{
namespace
{

const char* const shippedPresets[] = {
    "808 Texture.zol",
    "Acoustic Guitar Juice.zol",
    "Crunchy Mess.zol",
    "Default.zol",
    "Exciting Mix Bus.zol",
    "Huge Drum Rooms.zol",
    "I Like It Hot.zol",
    "Kick Attack.zol",
    "Loop Destroyer.zol",
    "Loop Enhancer 1.zol",
    "Loop Enhancer 2.zol",
    "Master Touch.zol",
    "Overheads Smoother.zol",
    "Perfect Voice Leveler.zol",
    "RockNRoll Vox.zol",
    "Smooth.zol",
    "Snare Top.zol",
    "Sticky.zol",
    "The One.zol",
    "Vocal Push.zol",
};

// Builds the preset root from the user's home directory, so these tests read and write the real
// preset folder of whoever runs them, not a temporary copy.
juce::File presetRoot()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Zolvex/LUMO/Presets");
}

// An empty subclass: it gives these tests their own suite name and keeps HostedLumo's set-up
// unchanged.
class HostedPresets : public HostedLumo
{};

TEST_F (HostedPresets, LoadingCreatesThePresetFoldersAndTheFactoryPresets)
{
    const auto root = presetRoot();
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());

    for (const auto* name : shippedPresets)
    {
        const auto xml = juce::XmlDocument::parse (root.getChildFile ("Factory").getChildFile (name));
        ASSERT_NE (xml, nullptr) << name;
        EXPECT_TRUE (xml->hasTagName ("PARAMETERS_LUMO")) << name;
        EXPECT_EQ (xml->getNumChildElements(), 22) << name;
    }

    juce::StringArray manifest;
    // trimEnd drops trailing line breaks first, so addLines does not count an empty last line and
    // twenty names give exactly 20 entries.
    manifest.addLines (root.getChildFile (".Zolvex-shipped-presets-v1.txt").loadFileAsString().trimEnd());
    EXPECT_EQ (manifest.size(), 20);
}

TEST_F (HostedPresets, EveryNewInstanceRestoresAnEditedFactoryPresetAndLeavesUserPresetsAlone)
{
    // Only an edit to a shipped file is expected to be undone: Smooth.zol is overwritten with junk
    // and a new user file is written, then loading another instance must put the shipped text back
    // and leave the user file as written.
    const auto smooth = presetRoot().getChildFile ("Factory/Smooth.zol");
    const auto shipped = smooth.loadFileAsString();
    const auto mine = presetRoot().getChildFile ("User/Mine.zol");
    ASSERT_TRUE (smooth.replaceWithText ("edited"));
    ASSERT_TRUE (mine.replaceWithText ("mine"));

    const auto another = load();
    ASSERT_NE (another, nullptr);
    EXPECT_EQ (smooth.loadFileAsString(), shipped);
    EXPECT_EQ (mine.loadFileAsString(), "mine");
}

} // namespace
} // namespace lumo::host
