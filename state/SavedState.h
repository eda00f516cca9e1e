#pragma once

#include "state/AbSlots.h"
#include "state/ChangeTracker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** What became of a slot's text from a saved state. */
enum class SlotTextDecode
{
    noDot,   // not an encoded block at all: the slot keeps what it had
    invalid, // a size prefix the text cannot hold, or no number: the slot becomes empty
    decoded
};

/** Decodes a slot's text from a saved state into a local block, refusing size prefixes that are negative, huge or
    larger than the text can hold, so hostile data never allocates without bound. */
SlotTextDecode decodeSlotText (const juce::String& text, juce::MemoryBlock& out);

/** Writes and restores the state a host keeps with its project: both slots with their names, change flags and
    bases, the shortcut setting and the global bypass. Runs on whatever thread the host calls from. */
class SavedState
{
public:
    SavedState (juce::AudioProcessorValueTreeState& state,
                std::atomic<bool>& isStateA,
                std::atomic<bool>& uiShortcutsEnabled,
                AbSlots& slots,
                ChangeTracker& tracker);

    /** A slot blob kept from a saved state is at most this large, a quarter of the largest state that is read:
        that leaves room for both blobs in base64, the longest names and bases, and what the live slot gains when it
        is captured, so a state saved after a restore is read again. A real blob is about 1.3 kB. */
    static constexpr size_t maxSlotBlobBytes = 256 * 1024;

    void write (juce::MemoryBlock& destination);

    /** Anything that is not a saved state of ours is ignored; nothing thrown inside reaches the host. */
    void restore (const void* data, int sizeInBytes) noexcept;

private:
    void restoreFrom (const juce::XmlElement& saved);
    void restoreSlotBlob (int slot, const juce::String& text);

    juce::AudioProcessorValueTreeState& state;
    std::atomic<bool>& isStateA;
    std::atomic<bool>& uiShortcutsEnabled;
    AbSlots& slots;
    ChangeTracker& tracker;
    juce::RangedAudioParameter* bypass = nullptr;
    std::atomic<float>* bypassValue = nullptr;
    const juce::Identifier liveType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavedState)
};
