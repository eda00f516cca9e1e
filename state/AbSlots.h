#pragma once

#include "state/ChangeTracker.h"
#include "state/SharedText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

/** Every value the tree state will read from the tree's direct children, stored as a number: a saved state, a
    pasted slot or a preset is outside input, so its texts are read whole by our own reader, and one that cannot be
    read, or lies beyond a float, gives the parameter its default. */
void settleParamValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state);

/** Every parameter of a tree's PARAM children set to its default, as a legal value in parameter units. */
void resetParamValuesToDefaults (juce::ValueTree tree, const juce::AudioProcessorValueTreeState& state);

/** Moves the first top-level PARAM node with this id from one tree into another, replacing any there. */
bool carryOverParamNode (const juce::ValueTree& from, juce::ValueTree into, const juce::String& id);

/** Rewrites a blob in normalised form; an empty blob stays empty, an unreadable one is left alone. */
bool normaliseStateBlob (juce::MemoryBlock& blob);

/** The tree as a slot blob; an invalid tree gives an empty blob and false. */
bool writeTreeToBlob (const juce::ValueTree& tree, juce::MemoryBlock& out);

/** The two A/B slots: the parked blobs, their preset references and the operations that move settings between
    them and the live parameter tree. Message thread and the host's state thread; never the audio thread. */
class AbSlots
{
public:
    static constexpr const char* defaultPresetReference = "Factory/Default";

    AbSlots (juce::AudioProcessorValueTreeState& state, std::atomic<bool>& isStateA, ChangeTracker& tracker);

    /** Called after every operation that replaced the live values, with no slot lock held. */
    void setSnapEngine (std::function<void()> snap) { snapEngine = std::move (snap); }
    /** Turns a preset reference into its file; unset while there is no preset store. */
    void setPresetResolver (std::function<juce::File (const juce::String&)> resolver)
    {
        resolvePresetFile = std::move (resolver);
    }

    void captureLiveState (juce::MemoryBlock& out);
    bool applyStateToLive (const juce::MemoryBlock& blob);
    bool isValidStateBlob (const juce::MemoryBlock& blob) const;
    bool getSlotState (int slot, juce::MemoryBlock& out);
    bool loadSlotState (int slot, const juce::MemoryBlock& blob);
    void switchToSlotA();
    void switchToSlotB();
    bool copySlot (int from, int to);
    bool resetSlotToDefaults (int slot);
    void setSlotInfo (
        int slot, const juce::String& presetName, bool dirty, bool hasBase, const std::vector<float>& baseValues);
    juce::String getSlotPresetName (int slot) const;
    void setSlotPresetName (int slot, const juce::String& name);

    //==============================================================================
    // For the saved state.

    /** Serialises slot operations with the host's state calls; outermost lock, never taken on the audio thread. */
    std::recursive_mutex& getOperationMutex() noexcept { return operationMutex; }

    /** Captures the live slot and copies both blobs, all under the slot lock so they belong together. */
    void captureForSave (bool& liveIsA, juce::MemoryBlock& blobA, juce::MemoryBlock& blobB);
    void storeSlotBlob (int slot, juce::MemoryBlock blob);
    juce::MemoryBlock copySlotBlob (int slot) const;

    /** Makes a decoded tree the live state, older filter values migrated, the live bypass kept and the live slot
        marked; all of it lands inside the tree's own lock, which the tree's flush timer also takes. */
    void replaceLiveTree (juce::ValueTree tree, bool liveIsA);

    /** Marks the live slot on the live tree and keeps its values: written on a flushed copy that replaces the live
        tree, so that it too lands inside the tree's own lock. */
    void markLiveSlot (bool liveIsA);
    void snapEngineToParameters() const;

private:
    bool isLiveSlot (int slot) const noexcept;
    void applyTreeToLive (juce::ValueTree tree, bool liveIsA);
    void switchTo (int incomingSlot);

    juce::AudioProcessorValueTreeState& state;
    std::atomic<bool>& isStateA;
    ChangeTracker& tracker;
    std::function<void()> snapEngine;
    std::function<juce::File (const juce::String&)> resolvePresetFile;
    const juce::Identifier liveType; // read once: the live tree is reassigned while other threads validate blobs

    std::recursive_mutex operationMutex;
    std::array<juce::MemoryBlock, 2> slotState;
    mutable juce::SpinLock slotStateLock;
    std::array<SharedText, 2> slotPresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbSlots)
};
