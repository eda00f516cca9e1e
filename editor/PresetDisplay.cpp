// The preset name in the top bar and its flash on a load. Placeholders until the preset flows are built: the
// display keeps its first caption.
#include "editor/LUMOAudioProcessorEditor.h"

void LUMOAudioProcessorEditor::refreshPresetDisplay() {}

void LUMOAudioProcessorEditor::flashPresetDisplay() {}
