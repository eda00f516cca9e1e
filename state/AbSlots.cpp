/*
 * Keeps the two A/B slot snapshots as serialised tree blobs and moves values between them and the
 * live parameter tree. A spin lock guards the blob array itself. Each multi-step operation holds a
 * recursive operation mutex, so operations can nest; for example, copySlot calls getSlotState and
 * loadSlotState. The shared isStateA flag names the live slot. Its stored blob is refreshed only
 * on a switch or a save, and anything applied live goes through replaceLiveTree and then the
 * engine snap callback. Slot names are held here, while dirty flags and bases are held in the
 * ChangeTracker.
 */
#include "state/AbSlots.h"

#include "engine/ParameterIds.h"
#include "state/PresetNames.h"
#include "state/SlotBlob.h"

#include <cmath>
#include <limits>

namespace
{
constexpr const char* isStateAProperty = "isStateA";
constexpr const char* sentinelsVersionProperty = "filterOffSentinelsVersion";
constexpr const char* paramType = "PARAM";
constexpr const char* idProperty = "id";
constexpr const char* valueProperty = "value";

// Any index at or below 0 means A and anything above means B, so -3 gives 0 and 7 gives 1.
int clampSlot (int slot) noexcept { return slot <= 0 ? 0 : 1; }
} // namespace

// Rewrites each direct child's value as a plain number. A value that cannot be read, or that lies
// beyond float's range, becomes the parameter's default in real units; for example, a stored 1e40
// falls back to the default. A child that names no parameter, or has no value property, is left as
// it is.
void settleParamValues (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
    {
        // the tree state reads the value of every direct child whose id names a parameter, whatever its type
        const auto* parameter = state.getParameter (child.getProperty (idProperty).toString());
        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        auto value = 0.0;
        if (! readStoredNumber (child.getProperty (valueProperty), value)
            || std::abs (value) > (double) std::numeric_limits<float>::max())
            value = (double) parameter->convertFrom0to1 (parameter->getDefaultValue());
        child.setProperty (valueProperty, value, nullptr);
    }
}

// Unlike settleParamValues, this walks the whole tree recursively. Every PARAM node that names a
// known parameter takes its default: the normalised default clamped to 0..1, mapped through the
// range and snapped to a legal value. The tree arrives as a ValueTree handle, so the edits land in
// the caller's tree.
void resetParamValuesToDefaults (juce::ValueTree tree, const juce::AudioProcessorValueTreeState& state)
{
    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            if (const auto* parameter = state.getParameter (child.getProperty (idProperty).toString()))
            {
                const auto& range = parameter->getNormalisableRange();
                const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
                child.setProperty (
                    valueProperty, (double) range.snapToLegalValue (range.convertFrom0to1 (normalised)), nullptr);
            }
        }
        resetParamValuesToDefaults (child, state);
    }
}

// After removeParamNodes clears the id from into, this appends a copy of the first matching PARAM
// child of from. If from has no such child it returns false, and into is left without that node.
bool carryOverParamNode (const juce::ValueTree& from, juce::ValueTree into, const juce::String& id)
{
    removeParamNodes (into, id);
    for (const auto& child : from)
    {
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
        {
            into.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }
    return false;
}

// An empty blob counts as success and stays empty. An unreadable blob fails and is left untouched.
bool normaliseStateBlob (juce::MemoryBlock& blob)
{
    if (blob.isEmpty())
        return true;
    auto tree = readTreeFromBlock (blob);
    if (! tree.isValid())
        return false;
    normaliseStateTree (tree);
    writeTreeToBlob (tree, blob);
    return true;
}

bool writeTreeToBlob (const juce::ValueTree& tree, juce::MemoryBlock& out) { return writeTreeToBlock (tree, out); }

//==============================================================================
AbSlots::AbSlots (juce::AudioProcessorValueTreeState& stateToUse, std::atomic<bool>& liveIsA, ChangeTracker& changes)
    : state (stateToUse), isStateA (liveIsA), tracker (changes), liveType (stateToUse.state.getType())
{
    for (auto& name : slotPresetName)
        name.set (defaultPresetReference);
}

void AbSlots::captureLiveState (juce::MemoryBlock& out)
{
    auto copy = state.copyState(); // flushes the parameter values into the tree under the tree's lock
    // Every captured blob carries version 1 of this property, whatever the live tree held.
    copy.setProperty (sentinelsVersionProperty, 1, nullptr);
    normaliseStateTree (copy);
    // If the tree yields no XML, out is emptied, and getSlotState reports that as failure.
    if (const auto xml = copy.createXml())
        writeXmlBlock (*xml, out);
    else
        out.reset();
}

bool AbSlots::applyStateToLive (const juce::MemoryBlock& blob)
{
    const std::lock_guard<std::recursive_mutex> operation (operationMutex);
    // An empty or unreadable blob returns false and leaves the live tree unchanged. A good blob is
    // applied as whichever slot is live now.
    if (blob.isEmpty())
        return false;
    auto tree = readTreeFromBlock (blob);
    if (! tree.isValid())
        return false;
    applyTreeToLive (tree, isStateA.load());
    return true;
}

bool AbSlots::isValidStateBlob (const juce::MemoryBlock& blob) const
{
    const auto tree = readTreeFromBlock (blob);
    // A readable tree still fails unless its type matches the live tree's type, recorded at
    // construction.
    return tree.isValid() && tree.getType() == liveType;
}

bool AbSlots::getSlotState (int slot, juce::MemoryBlock& out)
{
    const std::lock_guard<std::recursive_mutex> operation (operationMutex);
    const auto s = clampSlot (slot);
    // A parked slot returns its stored blob. The live slot is captured fresh, because its stored
    // blob is only refreshed on a switch or a save.
    if (! isLiveSlot (s))
    {
        out = copySlotBlob (s);
        return isValidStateBlob (out);
    }

    captureLiveState (out);
    return ! out.isEmpty() && isValidStateBlob (out);
}

bool AbSlots::loadSlotState (int slot, const juce::MemoryBlock& blob)
{
    const std::lock_guard<std::recursive_mutex> operation (operationMutex);
    if (! isValidStateBlob (blob))
        return false;

    // The blob is normalised and re-serialised before storage, so both slots hold the same form
    // whatever the caller passed. Names, flags and bases are left untouched here.
    auto tree = readTreeFromBlock (blob);
    normaliseStateTree (tree);
    juce::MemoryBlock fresh;
    if (! writeTreeToBlob (tree, fresh))
        return false;

    const auto s = clampSlot (slot);
    storeSlotBlob (s, fresh);
    // A parked slot is only stored, while the live slot is also applied to the parameters.
    if (! isLiveSlot (s))
        return true;
    return applyStateToLive (fresh);
}

void AbSlots::switchToSlotA() { switchTo (0); }

void AbSlots::switchToSlotB() { switchTo (1); }

void AbSlots::switchTo (int incomingSlot)
{
    const std::lock_guard<std::recursive_mutex> operation (operationMutex);
    const auto incomingIsA = incomingSlot == 0;
    // Switching to the slot that is already live does nothing.
    if (isStateA.load() == incomingIsA)
        return;

    const auto outgoingSlot = 1 - incomingSlot;
    {
        // The outgoing blob is rewritten under the spin lock, so a concurrent captureForSave
        // cannot copy it half-written.
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        captureLiveState (slotState[(size_t) outgoingSlot]);
    }
    const auto incoming = copySlotBlob (incomingSlot);

    // while the incoming values land, isStateA still names the outgoing slot: keep its flag from being judged
    // against values that are not its own
    tracker.suppressDirtyChecks();

    // an empty or unreadable slot starts from the outgoing slot's values
    if (auto tree = readTreeFromBlock (incoming); tree.isValid())
        applyTreeToLive (tree, incomingIsA);
    else
        state.state.setProperty (isStateAProperty, incomingIsA, nullptr);

    // The flag flips only after the values are in place. Then the incoming slot gets a base if it
    // lacks one, and its flag is judged against the now-correct slot before checks resume.
    isStateA.store (incomingIsA);

    tracker.ensureSlotBase (incomingSlot);
    tracker.updateSlotDirty (incomingSlot);
    tracker.clearDirtySuppression();
}

bool AbSlots::copySlot (int from, int to)
{
    const std::lock_guard<std::recursive_mutex> operation (operationMutex);
    const auto source = clampSlot (from);
    const auto target = clampSlot (to);
    // Copying a slot onto itself succeeds with no change.
    if (source == target)
        return true;

    juce::MemoryBlock blob;
    if (! getSlotState (source, blob))
        return false;

    // The source's base, name, flag and base presence are read before the target is overwritten,
    // then carried across with setSlotInfo. This way the target ends up with the source's
    // tracking, not its own.
    std::vector<float> baseValues;
    tracker.getSlotBaseValues (source, baseValues);
    const auto name = getSlotPresetName (source);
    const auto dirty = tracker.isSlotDirty (source);
    const auto hasBase = tracker.hasSlotBase (source);

    if (! loadSlotState (target, blob))
        return false;

    setSlotInfo (target, name, dirty, hasBase, baseValues);
    return true;
}

bool AbSlots::resetSlotToDefaults (int slot)
{
    const std::lock_guard<std::recursive_mutex> operation (operationMutex);
    const auto s = clampSlot (slot);

    // Starting from a copy of the live tree gives the blob the live tree's type, which
    // loadSlotState's validity check requires.
    auto defaults = state.copyState();
    resetParamValuesToDefaults (defaults, state);
    normaliseStateTree (defaults);
    juce::MemoryBlock blob;
    if (! writeTreeToBlob (defaults, blob))
        return false;
    if (! loadSlotState (s, blob))
        return false;

    if (isLiveSlot (s))
        tracker.captureSlotBase (s);
    else
        tracker.setSlotBaseString (s, {}); // a parked slot takes a fresh base when it is next visited

    // After a reset the slot always carries the default name and a clean flag, whatever it held
    // before.
    slotPresetName[(size_t) s].set (defaultPresetReference);
    tracker.setSlotDirty (s, false);
    return true;
}

void AbSlots::setSlotInfo (
    int slot, const juce::String& presetName, bool dirty, bool hasBase, const std::vector<float>& baseValues)
{
    const std::lock_guard<std::recursive_mutex> operation (operationMutex);
    const auto s = clampSlot (slot);

    auto name = PresetNames::trimmed (presetName); // as the resolver trims a reference
    if (name.isEmpty())
        name = defaultPresetReference;

    // When a resolver is set, a name with no file falls back to the default reference. If even
    // that reference has no file, the name falls back to the literal "Default".
    if (resolvePresetFile != nullptr && ! resolvePresetFile (name).existsAsFile())
        name = resolvePresetFile (defaultPresetReference).existsAsFile() ? juce::String (defaultPresetReference)
                                                                         : juce::String ("Default");

    slotPresetName[(size_t) s].set (name);
    tracker.setSlotDirty (s, dirty);

    // With no base, the base string is cleared, so the slot takes a fresh base when it is next
    // visited.
    if (! hasBase)
    {
        tracker.setSlotBaseString (s, {});
        return;
    }

    // Missing entries stay 0, extra entries are ignored, non-finite entries become 0, and the rest
    // are clamped to 0..1; for example, {1.4, NaN} gives 1.0, 0.0.
    std::array<float, numTrackedParams> values {};
    for (size_t i = 0; i < values.size() && i < baseValues.size(); ++i)
        values[i] = std::isfinite (baseValues[i]) ? juce::jlimit (0.0f, 1.0f, baseValues[i]) : 0.0f;
    tracker.setSlotBaseString (s, makeBaseString (values, tracker.getTrackedParameterIds()));
}

juce::String AbSlots::getSlotPresetName (int slot) const { return slotPresetName[(size_t) clampSlot (slot)].get(); }

void AbSlots::setSlotPresetName (int slot, const juce::String& name)
{
    slotPresetName[(size_t) clampSlot (slot)].set (name);
}

//==============================================================================
void AbSlots::captureForSave (bool& liveIsA, juce::MemoryBlock& blobA, juce::MemoryBlock& blobB)
{
    // The spin lock is held across reading the flag, capturing the live slot and copying both
    // blobs, so a switch cannot land in between.
    const juce::SpinLock::ScopedLockType lock (slotStateLock);
    liveIsA = isStateA.load();
    captureLiveState (slotState[liveIsA ? 0u : 1u]);
    // copy-constructed: JUCE's copy assignment hands an empty block's null pointer to memcpy
    blobA = juce::MemoryBlock (slotState[0]);
    blobB = juce::MemoryBlock (slotState[1]);
}

void AbSlots::storeSlotBlob (int slot, juce::MemoryBlock blob)
{
    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        // swapWith exchanges the two buffers, so the lock covers little more than a pointer swap.
        slotState[(size_t) clampSlot (slot)].swapWith (blob);
    }
    // the old blob is freed here, outside the lock
}

juce::MemoryBlock AbSlots::copySlotBlob (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (slotStateLock);
    // The copy is made while the lock is held.
    return slotState[(size_t) clampSlot (slot)];
}

void AbSlots::replaceLiveTree (juce::ValueTree tree, bool liveIsA)
{
    // The order matters: migrate the tree, normalise it, turn values into numbers, keep the
    // current bypass, mark the live slot, and only then replace the live state.
    migrateFilterOffSentinels (tree);
    normaliseStateTree (tree);
    settleParamValues (tree, state);
    carryOverParamNode (state.copyState(), tree, ParamIds::bypassOn); // the bypass belongs to neither slot
    tree.setProperty (isStateAProperty, liveIsA, nullptr);
    state.replaceState (tree);
}

void AbSlots::markLiveSlot (bool liveIsA)
{
    auto tree = state.copyState(); // flushed: replacing the tree with it changes no parameter
    tree.setProperty (isStateAProperty, liveIsA, nullptr);
    state.replaceState (tree);
}

void AbSlots::snapEngineToParameters() const
{
    if (snapEngine != nullptr)
        snapEngine();
}

// Slot 0 is live when isStateA is true. Any other slot number counts as B.
bool AbSlots::isLiveSlot (int slot) const noexcept { return (slot == 0) == isStateA.load(); }

void AbSlots::applyTreeToLive (juce::ValueTree tree, bool liveIsA)
{
    // The tree is replaced first, so the engine snap reads the new parameter values.
    replaceLiveTree (tree, liveIsA);
    snapEngineToParameters();
}
