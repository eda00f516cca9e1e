/*
 * Keeps the shared clipboard record. Every method takes the same lock, so a read never sees a
 * store half done.
 */
#include "editor/StateClipboard.h"

#include "state/AbSlots.h"

void StateClipboard::store (Contents contents)
{
    // Filled in before the lock is taken, so the lock is held only while the fields are moved in.
    if (contents.presetReference.isEmpty())
        contents.presetReference = AbSlots::defaultPresetReference;

    const juce::ScopedLock held (lock);
    stateBlob = std::move (contents.stateBlob);
    presetReference = std::move (contents.presetReference);
    dirty = contents.dirty;
    hasBase = contents.hasBase;
    baseValues = std::move (contents.baseValues);
}

StateClipboard::Contents StateClipboard::read() const
{
    const juce::ScopedLock held (lock);
    return { stateBlob, presetReference, dirty, hasBase, baseValues };
}

juce::MemoryBlock StateClipboard::readStateBlob() const
{
    const juce::ScopedLock held (lock);
    return stateBlob;
}
