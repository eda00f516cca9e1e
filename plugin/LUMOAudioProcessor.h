#pragma once

#include "engine/AnalogDrift.h"
#include "engine/CompressorEngine.h"
#include "plugin/ChangeFlagNotifier.h"
#include "state/AbSlots.h"
#include "state/ChangeTracker.h"
#include "state/SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class PresetManager;

/** The plug-in instance: owns the parameter tree and the audio path and forwards the host's calls to them.
    Constructed on the host's thread; processBlock runs on the audio thread, the accessors on any thread. */
class LUMOAudioProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    LUMOAudioProcessor();
    ~LUMOAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Meter readings and engine hand-overs, callable from the message thread while audio runs.
    int getMeterUpdateCount() const noexcept;
    float getOutputLevelDb (int channel) const noexcept;
    float getGainReductionDb (int channel) const noexcept;
    void snapEngineToParameters();
    juce::String getAutoGainDebugText() const;
    bool isV3Enabled() const noexcept;
    void setV3Enabled (bool shouldBeEnabled) noexcept;

    // The live slot and the shortcut switch; the slot operations below and a restored state change the live slot.
    bool isSlotALive() const noexcept;
    bool areUiShortcutsEnabled() const noexcept;
    void setUiShortcutsEnabled (bool shouldBeEnabled) noexcept;

    // What the instance owns, for the window and for tests that drive the parts directly; both live from the end of
    // construction until the destructor.
    PresetManager* getPresetManager() noexcept;
    CompressorEngine* getEngine() noexcept;

    // A/B slots, message thread (captureLiveState also on the host's state thread).
    void captureLiveState (juce::MemoryBlock& out);
    bool applyStateToLive (const juce::MemoryBlock& blob);
    bool isValidStateBlob (const juce::MemoryBlock& blob) const;
    bool getSlotState (int slot, juce::MemoryBlock& out);
    bool loadSlotState (int slot, const juce::MemoryBlock& blob);
    void switchToSlotA();
    void switchToSlotB();
    bool copySlot (int from, int to);
    bool resetSlotToDefaults (int slot);
    void setSlotInfo (int slot,
                      const juce::String& presetName,
                      bool dirty,
                      bool hasBase,
                      const std::vector<float>& baseValues);
    void getSlotBaseValues (int slot, std::vector<float>& out) const;
    juce::String getSlotPresetName (int slot) const;
    void setSlotPresetName (int slot, const juce::String& name);
    bool isSlotDirty (int slot) const noexcept;
    void setSlotDirty (int slot, bool dirty) noexcept;

    // The window hears, on the message thread, of a change of the live slot's flag that a parameter change made, and of
    // a state the host restored; what other threads left is told when the window asks, from its timer.
    void addChangeFlagListener (ChangeFlagNotifier::Listener* listener);
    void removeChangeFlagListener (ChangeFlagNotifier::Listener* listener);
    void deliverChangeFlagNotices();

    // Change tracking; updateSlotDirty may run on any thread, the rest on the message or the host's state thread.
    void updateSlotDirty (int slot) noexcept;
    void ensureSlotBase (int slot);
    void captureSlotBase (int slot);
    void parseBaseString (int slot, const juce::String& text);
    void setSlotBaseString (int slot, const juce::String& text);
    juce::String getSlotBaseString (int slot) const;
    float getSlotBaseValue (int slot, int index) const noexcept;
    bool hasSlotBase (int slot) const noexcept;
    void suppressDirtyChecks() noexcept;
    bool isDirtySuppressed() const noexcept;
    void clearDirtySuppression() noexcept;

    // the host's parameters; the window's attachments bind to them directly
    juce::AudioProcessorValueTreeState apvts;

private:
    // Declared in construction order: everything looks parameters up in the tree, and the slots and the saved state
    // below hold these flags.
    std::atomic<bool> isStateA { true };
    std::atomic<bool> uiShortcutsEnabled { true };
    std::unique_ptr<PresetManager> presetManager;
    std::atomic<bool> v3Enabled { false };
    std::unique_ptr<CompressorEngine> engine;
    // our own bypass, so a host's bypass button runs its crossfade; the wrapper asks for it on every block
    juce::AudioProcessorParameter* const bypassParameter;
    ChangeTracker changeTracker { apvts };
    ChangeFlagNotifier changeFlagNotifier;
    AbSlots slots { apvts, isStateA, changeTracker };
    SavedState savedState { apvts, isStateA, uiShortcutsEnabled, slots, changeTracker };
    AnalogDrift drift;
    std::atomic<float>* dualMonoValue = nullptr;
    std::atomic<float>* driveValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LUMOAudioProcessor)
};
