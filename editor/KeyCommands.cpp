// Keyboard commands and button clicks. Placeholders until the key and click handling is built: keys go on to the
// host, and clicks do only what the buttons' parameter attachments do.
#include "editor/LUMOAudioProcessorEditor.h"

ZolDialog::InfoKeyListener::InfoKeyListener (LUMOAudioProcessorEditor& e) : editor (&e) {}

bool ZolDialog::InfoKeyListener::keyPressed (const juce::KeyPress&, juce::Component*) { return false; }

void LUMOAudioProcessorEditor::handleCommandMessage (int) {}

void LUMOAudioProcessorEditor::buttonClicked (juce::Button*) {}

void LUMOAudioProcessorEditor::flashButton (juce::Button&, float) {}

void LUMOAudioProcessorEditor::refreshShortcutsButton() {}
