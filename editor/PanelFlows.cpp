// The info, about and developer panels and the links. Placeholders until the panels are built: they open only as
// the saved state says at construction.
#include "editor/LUMOAudioProcessorEditor.h"

void LUMOAudioProcessorEditor::infoPanelToggled() {}

void LUMOAudioProcessorEditor::toggleAboutPanel() {}

void LUMOAudioProcessorEditor::finishAboutPanelClose() {}

void LUMOAudioProcessorEditor::applyDeveloperPanelVisibility() {}

void LUMOAudioProcessorEditor::refreshV3Button() {}

void LUMOAudioProcessorEditor::openManualPage() {}

void LUMOAudioProcessorEditor::openWebsitePage() {}
