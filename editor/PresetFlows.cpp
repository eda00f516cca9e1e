// Loading, saving, overwriting and deleting presets from the window. Placeholders until the preset flows are built.
#include "editor/LUMOAudioProcessorEditor.h"

void LUMOAudioProcessorEditor::loadPreset (const juce::String&) {}

void LUMOAudioProcessorEditor::refreshControlsFromState() {}

void LUMOAudioProcessorEditor::requestSavePreset() {}

void LUMOAudioProcessorEditor::promptSavePreset() {}

void LUMOAudioProcessorEditor::onSaveNameEntered (int, const juce::String&) {}

void LUMOAudioProcessorEditor::onOverwriteConfirmed (int, const juce::String&) {}

void LUMOAudioProcessorEditor::savePresetNamed (const juce::String&) {}

void LUMOAudioProcessorEditor::deleteCurrentPreset() {}

void LUMOAudioProcessorEditor::showNoPresetSelected() {}

void LUMOAudioProcessorEditor::showFactoryPresetNotDeletable() {}

void LUMOAudioProcessorEditor::confirmDeletePreset (const juce::String&, const juce::String&) {}

void LUMOAudioProcessorEditor::onDeleteConfirmed (int, const juce::String&) {}
