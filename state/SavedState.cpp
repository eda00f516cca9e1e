#include "state/SavedState.h"

#include "engine/ParameterIds.h"
#include "state/SlotBlob.h"

namespace
{
constexpr const char* rootTag = "LumoState";
constexpr int maxSizeDigits = 10; // enough for any block a 32-bit host hands us

const char* flagText (bool flag) noexcept { return flag ? "1" : "0"; }

juce::String presetReferenceFrom (const juce::XmlElement& saved, const char* pathAttribute, const char* nameAttribute)
{
    if (saved.hasAttribute (pathAttribute))
        return saved.getStringAttribute (pathAttribute);
    if (saved.hasAttribute (nameAttribute))
        return saved.getStringAttribute (nameAttribute);
    return AbSlots::defaultPresetReference;
}
} // namespace

SlotTextDecode decodeSlotText (const juce::String& text, juce::MemoryBlock& out)
{
    const auto trimmed = text.trim();
    const auto dot = trimmed.indexOfChar ('.');
    if (dot < 0)
        return SlotTextDecode::noDot;

    const auto sizeText = trimmed.substring (0, dot);
    if (sizeText.isEmpty() || sizeText.length() > maxSizeDigits || ! sizeText.containsOnly ("0123456789"))
        return SlotTextDecode::invalid;

    // six bits per character: a prefix claiming more bytes than that is not a block we wrote
    const auto numBytes = sizeText.getLargeIntValue();
    const auto capacity = (juce::int64) (trimmed.length() - dot - 1) * 6 / 8;
    if (numBytes > capacity)
        return SlotTextDecode::invalid;

    juce::MemoryBlock decoded;
    if (! decoded.fromBase64Encoding (trimmed))
        return SlotTextDecode::invalid;
    out.swapWith (decoded);
    return SlotTextDecode::decoded;
}

SavedState::SavedState (juce::AudioProcessorValueTreeState& stateToUse,
                        std::atomic<bool>& liveIsA,
                        std::atomic<bool>& shortcutsEnabled,
                        AbSlots& abSlots,
                        ChangeTracker& changes)
    : state (stateToUse), isStateA (liveIsA), uiShortcutsEnabled (shortcutsEnabled), slots (abSlots), tracker (changes),
      bypass (stateToUse.getParameter (ParamIds::bypassOn)),
      bypassValue (stateToUse.getRawParameterValue (ParamIds::bypassOn)), liveType (stateToUse.state.getType())
{
}

void SavedState::write (juce::MemoryBlock& destination)
{
    const std::lock_guard<std::recursive_mutex> operation (slots.getOperationMutex());

    auto liveIsA = true;
    juce::MemoryBlock blobA, blobB;
    slots.captureForSave (liveIsA, blobA, blobB);

    const auto nameA = slots.getSlotPresetName (0);
    const auto nameB = slots.getSlotPresetName (1);

    juce::XmlElement saved (rootTag);
    saved.setAttribute ("isStateA", flagText (liveIsA));
    saved.setAttribute ("uiShortcutsEnabled", flagText (uiShortcutsEnabled.load()));
    saved.setAttribute ("globalBypassOn", flagText (bypassValue != nullptr && bypassValue->load() > 0.5f));
    saved.setAttribute ("presetAPath", nameA);
    saved.setAttribute ("presetBPath", nameB);
    saved.setAttribute ("presetA", nameA);
    saved.setAttribute ("presetB", nameB);
    saved.setAttribute ("dirtyA", flagText (tracker.isSlotDirty (0)));
    saved.setAttribute ("dirtyB", flagText (tracker.isSlotDirty (1)));
    saved.setAttribute ("baseA", tracker.getSlotBaseString (0));
    saved.setAttribute ("baseB", tracker.getSlotBaseString (1));
    saved.createNewChildElement ("STATE_A")->addTextElement (blobA.toBase64Encoding());
    saved.createNewChildElement ("STATE_B")->addTextElement (blobB.toBase64Encoding());

    writeXmlBlock (saved, destination);
}

void SavedState::restore (const void* data, int sizeInBytes) noexcept
{
    try
    {
        if (data == nullptr)
            return;
        const auto saved = readXmlBlock (data, sizeInBytes);
        if (saved == nullptr || ! saved->getTagName().equalsIgnoreCase (rootTag))
            return;
        restoreFrom (*saved);
    } catch (...)
    {
        // a damaged project must not take the host down; whatever was restored so far stays
    }
}

void SavedState::restoreFrom (const juce::XmlElement& saved)
{
    const std::lock_guard<std::recursive_mutex> operation (slots.getOperationMutex());

    slots.setSlotPresetName (0, presetReferenceFrom (saved, "presetAPath", "presetA"));
    slots.setSlotPresetName (1, presetReferenceFrom (saved, "presetBPath", "presetB"));
    tracker.setSlotDirty (0, saved.getBoolAttribute ("dirtyA", false));
    tracker.setSlotDirty (1, saved.getBoolAttribute ("dirtyB", false));
    tracker.setSlotBaseString (0, saved.getStringAttribute ("baseA"));
    tracker.setSlotBaseString (1, saved.getStringAttribute ("baseB"));
    uiShortcutsEnabled.store (saved.getIntAttribute ("uiShortcutsEnabled", 1) != 0);
    const auto restoreBypass = saved.getIntAttribute ("globalBypassOn", 0) != 0;

    if (const auto* child = saved.getChildByName ("STATE_A"))
        restoreSlotBlob (0, child->getAllSubText());
    if (const auto* child = saved.getChildByName ("STATE_B"))
        restoreSlotBlob (1, child->getAllSubText());

    const auto liveIsA = saved.getBoolAttribute ("isStateA", true);
    isStateA.store (liveIsA);
    const auto liveSlot = liveIsA ? 0 : 1;

    // an empty or unreadable live slot keeps the live values as they are
    auto tree = readTreeFromBlock (slots.copySlotBlob (liveSlot));
    if (tree.isValid())
    {
        slots.replaceLiveTree (tree, liveIsA);
        slots.snapEngineToParameters();
    }

    tracker.ensureSlotBase (liveSlot);
    tracker.updateSlotDirty (liveSlot);
    tracker.clearDirtySuppression();

    if (bypass != nullptr)
    {
        const auto target = restoreBypass ? 1.0f : 0.0f;
        if (bypass->getValue() != target) // an unchanged bypass must not reach the host as an edit
            bypass->setValueNotifyingHost (target);
    }

    // the host's thread must not write the live tree itself: the tree's flush timer writes it on the message thread
    if (! tree.isValid())
        slots.markLiveSlot (liveIsA);
}

void SavedState::restoreSlotBlob (int slot, const juce::String& text)
{
    juce::MemoryBlock decoded;
    switch (decodeSlotText (text, decoded))
    {
        case SlotTextDecode::noDot:
            return;
        case SlotTextDecode::invalid:
            slots.storeSlotBlob (slot, {});
            return;
        case SlotTextDecode::decoded:
            break;
    }

    if (decoded.isEmpty())
    {
        slots.storeSlotBlob (slot, {});
        return;
    }

    // only a parameter tree of our own type may become a slot; anything else leaves the slot empty
    auto tree = readTreeFromBlock (decoded);
    juce::MemoryBlock normalised;
    if (tree.isValid() && tree.getType() == liveType)
    {
        normaliseStateTree (tree);
        // JUCE writes back every character outside plain ASCII as a reference, so the blob kept can be larger than
        // the one read: keep it only when it reads back, and small enough for the next save to be read again
        if (! writeTreeToBlock (tree, normalised) || normalised.getSize() > maxSlotBlobBytes
            || ! readTreeFromBlock (normalised).isValid())
            normalised.reset();
    }
    slots.storeSlotBlob (slot, std::move (normalised));
}
