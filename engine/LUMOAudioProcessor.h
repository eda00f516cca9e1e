#pragma once

#include "engine/AnalogDrift.h"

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

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Meter readings and engine hand-overs, callable from the message thread while audio runs.
    int getMeterUpdateCount() const noexcept;
    float getOutputLevelDb (int channel) const noexcept;
    float getGainReductionDb (int channel) const noexcept;
    void snapEngineToParameters();
    juce::String getAutoGainDebugText() const;
    bool isV3Enabled() const noexcept;
    void setV3Enabled (bool shouldBeEnabled) noexcept;

    juce::AudioProcessorValueTreeState apvts;
    std::atomic<bool> isStateA { true };
    std::atomic<bool> uiShortcutsEnabled { true };
    std::unique_ptr<PresetManager> presetManager; // the preset store, for the editor and the slots
    std::atomic<bool> v3Enabled { false };

private:
    AnalogDrift drift;
    std::atomic<float>* dualMonoValue = nullptr;
    std::atomic<float>* driveValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LUMOAudioProcessor)
};
