// What a host sees of the saved state: a project saved with one instance of the built LUMO.vst3 restores
// exactly in another, both A/B slots included.

#include "HostedLumo.h"

#include "engine/ParameterTable.h"

namespace lumo::host
{
namespace
{

/** Our own saved state inside what the host keeps: the component's part of the VST3 host state. */
std::unique_ptr<juce::XmlElement> lumoStateIn (const juce::MemoryBlock& hostState)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock ours;
    if (component == nullptr || ! ours.fromBase64Encoding (component->getAllSubText()))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize());
}

/** The host state with our part replaced, as if the project had carried that state. */
juce::MemoryBlock withLumoState (const juce::MemoryBlock& hostState, const juce::XmlElement& lumoState)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock ours, result;
    juce::AudioProcessor::copyXmlToBinary (lumoState, ours);
    auto* component = head->getChildByName ("IComponent");
    component->deleteAllTextElements();
    component->addTextElement (ours.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}

/** The parameter tree a slot child of a saved state holds. */
juce::ValueTree slotTree (const juce::XmlElement& lumoState, const char* slotTag)
{
    juce::MemoryBlock blob;
    blob.fromBase64Encoding (lumoState.getChildByName (slotTag)->getAllSubText());
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

double valueIn (const juce::ValueTree& tree, const char* id)
{
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == id)
            return child.getProperty ("value");
    return std::nan ("");
}

/** Replaces a slot child's blob with its tree, some values changed. */
void changeSlot (juce::XmlElement& lumoState,
                 const char* slotTag,
                 std::initializer_list<std::pair<const char*, double>> changes)
{
    auto tree = slotTree (lumoState, slotTag);
    for (const auto& [id, value] : changes)
        for (auto child : tree)
            if (child.getProperty ("id").toString() == id)
                child.setProperty ("value", value, nullptr);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), blob);
    auto* slot = lumoState.getChildByName (slotTag);
    slot->deleteAllTextElements();
    slot->addTextElement (blob.toBase64Encoding());
}

TEST_F (HostedLumo, AStateSavedByOneInstanceRestoresExactlyInAnother)
{
    // Give the instance everything a state carries: two different slots with B live, names, flags, bases,
    // the shortcut setting and the bypass.
    const auto fresh = saveState (*plugin);
    auto lumo = lumoStateIn (fresh);
    ASSERT_NE (lumo, nullptr);
    changeSlot (*lumo, "STATE_A", { { "threshold", -30.0 }, { "mix", 0.5 } });
    changeSlot (*lumo, "STATE_B", { { "threshold", -10.0 }, { "mode", 2.0 } });
    lumo->setAttribute ("isStateA", "0");
    lumo->setAttribute ("uiShortcutsEnabled", "0");
    lumo->setAttribute ("globalBypassOn", "1");
    lumo->setAttribute ("presetBPath", "User/Drums/Kick");
    lumo->setAttribute ("dirtyA", "1");
    lumo->setAttribute ("baseA", "threshold=0.250000000;");
    const auto crafted = withLumoState (fresh, *lumo);
    plugin->setStateInformation (crafted.getData(), (int) crafted.getSize());

    EXPECT_NEAR (parameter ("threshold").getValue(), 0.75f, 1.0e-6f); // slot B's -10 dB is live
    EXPECT_EQ (parameter ("bypassOn").getValue(), 1.0f);

    // then the host automates the live slot further
    juce::String error;
    ASSERT_TRUE (setParameterFromText (*plugin, "releaseMs", "250", error)) << error;
    ASSERT_TRUE (setParameterFromText (*plugin, "outputLpf", "8000", error)) << error;
    ASSERT_TRUE (setParameterFromText (*plugin, "tilt", "-3.5", error)) << error;

    const auto saved = saveState (*plugin);
    auto other = load();
    ASSERT_NE (other, nullptr);
    other->setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto* id : ParamIds::all)
    {
        auto* mine = findParameter (*plugin, id);
        auto* theirs = findParameter (*other, id);
        ASSERT_TRUE (mine != nullptr && theirs != nullptr) << id;
        EXPECT_NEAR (theirs->getValue(), mine->getValue(), 1.0e-6f) << id;
        EXPECT_EQ (theirs->getText (theirs->getValue(), 1024), mine->getText (mine->getValue(), 1024)) << id;
    }

    const auto ours = lumoStateIn (saved);
    const auto restored = lumoStateIn (saveState (*other));
    ASSERT_TRUE (ours != nullptr && restored != nullptr);
    EXPECT_TRUE (restored->isEquivalentTo (ours.get(), false)) << restored->toString() << "\n" << ours->toString();

    // both slots made the trip: the parked A as it was, the live B with the host's changes
    EXPECT_EQ (valueIn (slotTree (*ours, "STATE_A"), "threshold"), -30.0);
    EXPECT_EQ (valueIn (slotTree (*ours, "STATE_A"), "mix"), 0.5);
    EXPECT_EQ (valueIn (slotTree (*ours, "STATE_B"), "threshold"), -10.0);
    EXPECT_EQ (valueIn (slotTree (*ours, "STATE_B"), "releaseMs"), 250.0);
    EXPECT_EQ (ours->getStringAttribute ("isStateA"), "0");
    EXPECT_EQ (ours->getStringAttribute ("presetBPath"), "User/Drums/Kick");
    EXPECT_EQ (ours->getStringAttribute ("dirtyA"), "1");
    EXPECT_EQ (ours->getStringAttribute ("uiShortcutsEnabled"), "0");
}

} // namespace
} // namespace lumo::host
