#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One slot's complete state, copied from one plug-in window and pasted into another: one record per loaded plug-in
    library, shared by every window of that library in the process. Every field is read and written under lock; the
    window takes and gives whole records, so a paste never sees half of one copy and half of another. */
struct StateClipboard
{
    /** What one copy leaves on the clipboard. */
    struct Contents
    {
        juce::MemoryBlock stateBlob;  // as the processor's getSlotState gives it
        juce::String presetReference; // never empty once something was copied
        bool dirty = false;
        bool hasBase = false;
        std::vector<float> baseValues; // tracked-parameter order
    };

    /** Replaces every field; an empty preset reference is kept as the default preset's. */
    void store (Contents contents);

    /** A copy of every field, taken under the lock. */
    Contents read() const;

    /** A copy of the state blob alone, for deciding whether anything can be pasted. */
    juce::MemoryBlock readStateBlob() const;

    juce::CriticalSection lock;
    juce::MemoryBlock stateBlob;
    juce::String presetReference;
    bool dirty = false;
    bool hasBase = false;
    std::vector<float> baseValues;
};
