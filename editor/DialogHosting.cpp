// The window's side of the embedded dialogs. Placeholders until the preset flows are built: nothing is presented.
#include "editor/LUMOAudioProcessorEditor.h"

juce::Component* LUMOAudioProcessorEditor::presentDialogHost (std::unique_ptr<juce::Component>) { return nullptr; }

void LUMOAudioProcessorEditor::dismissDialogHost (juce::Component*) {}
