// The editor's list of preset files and the preset callout. Placeholders until the preset flows are built: the
// list stays empty and unbuilt, the callout never opens and stepping does nothing.
#include "editor/LUMOAudioProcessorEditor.h"

void LUMOAudioProcessorEditor::rebuildPresetList() {}

void LUMOAudioProcessorEditor::scanPresetFolder (const juce::File&, const juce::File&, std::vector<juce::String>&) {}

bool LUMOAudioProcessorEditor::isFactoryPresetReference (const juce::String&) { return false; }

bool LUMOAudioProcessorEditor::splitPresetReference (const juce::String&, juce::String&, juce::String&)
{
    return false;
}

PresetGroups LUMOAudioProcessorEditor::groupPresetsByFolder() const { return {}; }

void LUMOAudioProcessorEditor::showPresetCallout() {}

void LUMOAudioProcessorEditor::closePresetCallout() {}

void LUMOAudioProcessorEditor::togglePresetCallout() {}

void LUMOAudioProcessorEditor::armCalloutReopenGuard() { calloutReopenGuardMs.arm (220); }

bool LUMOAudioProcessorEditor::isCalloutReopenBlocked() const { return calloutReopenGuardMs.isActive(); }

void LUMOAudioProcessorEditor::stepPreset (int) {}
