/*
 * Implements the plug-in instance that createPluginFilter returns. The constructor sets things up
 * in a fixed order: the parameter tree first, then the preset store, then the tracker's listeners,
 * then the engine, then two identical default slot blobs. Each later step reads parameters or
 * hooks that an earlier step made. On the audio thread, processBlock reads two raw parameters,
 * gets a drift snapshot and hands it to the engine with the v3Enabled flag. Host state calls go to
 * SavedState. The slot and change-tracking methods forward to AbSlots and ChangeTracker, and the
 * methods that write a slot base hold the slots' operation mutex while they do.
 */
#include "plugin/LUMOAudioProcessor.h"

#include "engine/ParameterIds.h"
#include "editor/LUMOAudioProcessorEditor.h" // createEditor makes the plug-in's own window
#include "engine/ParameterLayout.h"
#include "state/PresetManager.h" // the processor owns the preset store

namespace
{
// The output level reported for either channel while no engine exists, so the meters read as
// silence.
constexpr auto silentLevelDb = -100.0f;
} // namespace

LUMOAudioProcessor::LUMOAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS_LUMO", createParameterLayout()),
      bypassParameter (apvts.getParameter (ParamIds::bypassOn))
{
    // JUCE's tree starts its flush timer before it has filled in its parameters, and a host may build us off the
    // message thread, on which that timer runs. One flush here, under the tree's lock, hands the finished tree to the
    // timer and leaves it nothing to write while the rest of construction works on the tree.
    (void) apvts.copyState();
    // The live tree carries version 1 of this property from the start, the same value AbSlots
    // stamps on every blob it captures.
    apvts.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    // Built before the slots get their resolver below, which calls into it with no null check, so
    // the preset store must exist whenever the slots resolve a name.
    presetManager = std::make_unique<PresetManager> (apvts, "LUMO"); // folders and factory presets, synchronously
    // The slots use this in setSlotInfo to check that a preset name still has a file behind it.
    slots.setPresetResolver ([this] (const juce::String& reference) {
        return presetManager->resolvePresetFile (reference);
    });
    // These raw atomics are kept for the audio thread, so it needs no lookup by id on each block.
    // processBlock treats a null pointer as off or zero.
    dualMonoValue = apvts.getRawParameterValue (ParamIds::dualMono);
    driveValue = apvts.getRawParameterValue (ParamIds::drive);

    // Tracked ids that the tree does not have get no listener, so changes to them never reach
    // parameterChanged.
    changeTracker.bindTrackedParameters();
    for (const auto& id : changeTracker.getTrackedParameterIds())
        if (apvts.getParameter (id) != nullptr)
            apvts.addParameterListener (id, this);

    // the engine binds every parameter's raw value, so it comes after the tree and its listeners
    engine = std::make_unique<CompressorEngine> (apvts);
    // The slots call this after they replace the live tree, so the engine takes the restored
    // values at once through snapToParameters.
    slots.setSnapEngine ([this] { snapEngineToParameters(); });

    // both slots start as identical copies of the defaults, slot A live
    for (const auto slot : { 0, 1 })
    {
        // Each pass captures the same default live state, so slot A and slot B start byte-for-byte
        // equal.
        juce::MemoryBlock blob;
        captureLiveState (blob);
        slots.storeSlotBlob (slot, std::move (blob));
    }
    // Marks slot A as live in the tree, matching the isStateA atomic, which starts as true.
    apvts.state.setProperty ("isStateA", true, nullptr);
}

// Parameter callbacks are stopped before anything they touch is torn down. After that, the engine
// is released ahead of the preset store, and both go ahead of the remaining members.
LUMOAudioProcessor::~LUMOAudioProcessor()
{
    for (const auto& id : changeTracker.getTrackedParameterIds())
        if (id.isNotEmpty())
            apvts.removeParameterListener (id, this);
    engine.reset();
    presetManager.reset();
}

const juce::String LUMOAudioProcessor::getName() const
{
    return "LUMO";
}

// The drift model is prepared even when there is no engine, because processBlock always asks it
// for a snapshot.
void LUMOAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    if (engine != nullptr)
        engine->prepare (sampleRate, samplesPerBlock);
    drift.prepare (sampleRate, samplesPerBlock);
}

void LUMOAudioProcessor::releaseResources()
{
    // one last change that reads as silence, so the meters fall quiet
    if (engine != nullptr)
        engine->readings.publishSilence();
}

void LUMOAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // Dual mono counts as on only above the 0.5 midpoint of its raw value. Drive is clamped before
    // the drift uses it, so a raw 1.3 becomes 1.0 and a missing parameter gives 0.
    const auto dualMono = dualMonoValue != nullptr && dualMonoValue->load (std::memory_order_relaxed) > 0.5f;
    const auto drive = driveValue != nullptr ? juce::jlimit (0.0f, 1.0f, driveValue->load (std::memory_order_relaxed))
                                             : 0.0f;
    const auto snapshot = drift.nextSnapshot (dualMono, drive);

    if (engine != nullptr)
    {
        engine->driftSnapshot = snapshot;
        // The processor's flag is copied into the engine on every block, so a setV3Enabled call
        // made before the engine existed still reaches it.
        engine->v3Enabled.store (v3Enabled.load (std::memory_order_relaxed), std::memory_order_relaxed);
        engine->process (buffer, midi);
    }
}

double LUMOAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool LUMOAudioProcessor::acceptsMidi() const
{
    return false;
}

bool LUMOAudioProcessor::producesMidi() const
{
    return false;
}

bool LUMOAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* LUMOAudioProcessor::createEditor()
{
    return new LUMOAudioProcessorEditor (*this);
}

bool LUMOAudioProcessor::hasEditor() const
{
    return true;
}

int LUMOAudioProcessor::getNumPrograms()
{
    return 1;
}

int LUMOAudioProcessor::getCurrentProgram()
{
    return 0;
}

void LUMOAudioProcessor::setCurrentProgram (int)
{
}

const juce::String LUMOAudioProcessor::getProgramName (int index)
{
    // The VST3 wrapper publishes a program list for our single program, and hosts expect it to carry a name.
    return index == 0 ? "Default" : juce::String();
}

void LUMOAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void LUMOAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // SavedState was built with the tree, the live-slot flag, the shortcut switch, the slots and
    // the tracker, and it writes the state from those.
    savedState.write (destData);
}

void LUMOAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    savedState.restore (data, sizeInBytes);

    // Only now, with both slots, their names and flags and the live slot all stored, may an open window read them.
    changeFlagNotifier.stateRestored();
}

// Accepts only mono-to-mono and stereo-to-stereo. For example, mono in with stereo out fails the
// final equality check, and a 5.1 output fails the first test.
bool LUMOAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorParameter* LUMOAudioProcessor::getBypassParameter() const
{
    return bypassParameter;
}

// The tracker judges the change against the live slot (0 for A, 1 for B). Only a true return from
// it raises a notice to the window.
void LUMOAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // The window's own parameter listener may run before or after this one, so it hears of the flag from here.
    if (changeTracker.parameterChanged (parameterID, isStateA.load() ? 0 : 1))
        changeFlagNotifier.flagChanged();
}

int LUMOAudioProcessor::getMeterUpdateCount() const noexcept
{
    // acquire: pairs with the engine's release increment, so the readings loaded after it belong to it
    return engine != nullptr ? engine->readings.meterUpdateCount.load (std::memory_order_acquire) : 0;
}

// Any channel other than 0 reads the second reading, so channel 1, 5 or -1 all give the same
// level.
float LUMOAudioProcessor::getOutputLevelDb (int channel) const noexcept
{
    return engine != nullptr ? engine->readings.outputLevelDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed)
                             : silentLevelDb;
}

// As with the level, any channel other than 0 maps to the second reading. With no engine this
// reports 0 dB of reduction.
float LUMOAudioProcessor::getGainReductionDb (int channel) const noexcept
{
    return engine != nullptr ? engine->readings.gainReductionDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed)
                             : 0.0f;
}

void LUMOAudioProcessor::snapEngineToParameters()
{
    if (engine != nullptr)
        engine->snapToParameters();
}

juce::String LUMOAudioProcessor::getAutoGainDebugText() const
{
    // Gives placeholder text until the engine exists.
    return engine != nullptr ? engine->getAutoGainDebugText() : juce::String ("AG dbg\nnot ready");
}

bool LUMOAudioProcessor::isV3Enabled() const noexcept
{
    return v3Enabled.load();
}

// Stored on the processor as well as the engine, so processBlock keeps passing the same value on
// to the engine each block.
void LUMOAudioProcessor::setV3Enabled (bool shouldBeEnabled) noexcept
{
    v3Enabled.store (shouldBeEnabled);
    if (engine != nullptr)
        engine->v3Enabled.store (shouldBeEnabled, std::memory_order_relaxed);
}

bool LUMOAudioProcessor::isSlotALive() const noexcept
{
    return isStateA.load();
}

bool LUMOAudioProcessor::areUiShortcutsEnabled() const noexcept
{
    return uiShortcutsEnabled.load();
}

void LUMOAudioProcessor::setUiShortcutsEnabled (bool shouldBeEnabled) noexcept
{
    uiShortcutsEnabled.store (shouldBeEnabled);
}

PresetManager* LUMOAudioProcessor::getPresetManager() noexcept
{
    return presetManager.get();
}

CompressorEngine* LUMOAudioProcessor::getEngine() noexcept
{
    return engine.get();
}

//==============================================================================
void LUMOAudioProcessor::captureLiveState (juce::MemoryBlock& out)
{
    // These slot methods pass straight through to AbSlots, which takes its own operation mutex
    // where a step needs it.
    slots.captureLiveState (out);
}

bool LUMOAudioProcessor::applyStateToLive (const juce::MemoryBlock& blob)
{
    return slots.applyStateToLive (blob);
}

bool LUMOAudioProcessor::isValidStateBlob (const juce::MemoryBlock& blob) const
{
    return slots.isValidStateBlob (blob);
}

bool LUMOAudioProcessor::getSlotState (int slot, juce::MemoryBlock& out)
{
    return slots.getSlotState (slot, out);
}

bool LUMOAudioProcessor::loadSlotState (int slot, const juce::MemoryBlock& blob)
{
    return slots.loadSlotState (slot, blob);
}

void LUMOAudioProcessor::switchToSlotA()
{
    slots.switchToSlotA();
}

void LUMOAudioProcessor::switchToSlotB()
{
    slots.switchToSlotB();
}

bool LUMOAudioProcessor::copySlot (int from, int to)
{
    return slots.copySlot (from, to);
}

bool LUMOAudioProcessor::resetSlotToDefaults (int slot)
{
    return slots.resetSlotToDefaults (slot);
}

void LUMOAudioProcessor::setSlotInfo (int slot,
                                      const juce::String& presetName,
                                      bool dirty,
                                      bool hasBase,
                                      const std::vector<float>& baseValues)
{
    slots.setSlotInfo (slot, presetName, dirty, hasBase, baseValues);
}

void LUMOAudioProcessor::getSlotBaseValues (int slot, std::vector<float>& out) const
{
    // Base values live in the change tracker, not the slots, even though setSlotInfo writes them
    // through the slots.
    changeTracker.getSlotBaseValues (slot, out);
}

juce::String LUMOAudioProcessor::getSlotPresetName (int slot) const
{
    return slots.getSlotPresetName (slot);
}

void LUMOAudioProcessor::setSlotPresetName (int slot, const juce::String& name)
{
    slots.setSlotPresetName (slot, name);
}

bool LUMOAudioProcessor::isSlotDirty (int slot) const noexcept
{
    return changeTracker.isSlotDirty (slot);
}

void LUMOAudioProcessor::setSlotDirty (int slot, bool dirty) noexcept
{
    changeTracker.setSlotDirty (slot, dirty);
}

void LUMOAudioProcessor::addChangeFlagListener (ChangeFlagNotifier::Listener* listener)
{
    changeFlagNotifier.addListener (listener);
}

void LUMOAudioProcessor::removeChangeFlagListener (ChangeFlagNotifier::Listener* listener)
{
    changeFlagNotifier.removeListener (listener);
}

void LUMOAudioProcessor::deliverChangeFlagNotices()
{
    changeFlagNotifier.deliverPendingNotices();
}

//==============================================================================
void LUMOAudioProcessor::updateSlotDirty (int slot) noexcept
{
    // Takes no lock, unlike the base writers below.
    changeTracker.updateSlotDirty (slot);
}

// The base writers take the slot operations' lock, so a host save never sees a base half replaced.
void LUMOAudioProcessor::ensureSlotBase (int slot)
{
    // The mutex is recursive, so a slot operation that already holds it on this thread can call
    // these without deadlocking.
    const std::lock_guard<std::recursive_mutex> operation (slots.getOperationMutex());
    changeTracker.ensureSlotBase (slot);
}

void LUMOAudioProcessor::captureSlotBase (int slot)
{
    const std::lock_guard<std::recursive_mutex> operation (slots.getOperationMutex());
    changeTracker.captureSlotBase (slot);
}

void LUMOAudioProcessor::parseBaseString (int slot, const juce::String& text)
{
    const std::lock_guard<std::recursive_mutex> operation (slots.getOperationMutex());
    changeTracker.parseBaseString (slot, text);
}

void LUMOAudioProcessor::setSlotBaseString (int slot, const juce::String& text)
{
    const std::lock_guard<std::recursive_mutex> operation (slots.getOperationMutex());
    changeTracker.setSlotBaseString (slot, text);
}

juce::String LUMOAudioProcessor::getSlotBaseString (int slot) const
{
    // The readers take no operation lock; only the writers above do.
    return changeTracker.getSlotBaseString (slot);
}

float LUMOAudioProcessor::getSlotBaseValue (int slot, int index) const noexcept
{
    return changeTracker.getSlotBaseValue (slot, index);
}

bool LUMOAudioProcessor::hasSlotBase (int slot) const noexcept
{
    return changeTracker.hasSlotBase (slot);
}

void LUMOAudioProcessor::suppressDirtyChecks() noexcept
{
    // switchTo brackets a slot change with this pair. Code calling these directly should clear the
    // suppression again afterwards.
    changeTracker.suppressDirtyChecks();
}

bool LUMOAudioProcessor::isDirtySuppressed() const noexcept
{
    return changeTracker.isDirtySuppressed();
}

void LUMOAudioProcessor::clearDirtySuppression() noexcept
{
    changeTracker.clearDirtySuppression();
}

// JUCE's plug-in wrappers call this factory, and the caller owns the new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LUMOAudioProcessor();
}
