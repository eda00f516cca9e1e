#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One slot's complete state, copied from one plug-in window and pasted into another: one record per loaded plug-in
    library, shared by every window of that library in the process. Every field is read and written under lock. */
struct StateClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock stateBlob;  // as the processor's getSlotState gives it
    juce::String presetReference; // never empty once something was copied
    bool dirty = false;
    bool hasBase = false;
    std::vector<float> baseValues; // tracked-parameter order
};
