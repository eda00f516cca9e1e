// The A/B slots from the window: switching, copying, the state menu and the state clipboard. Placeholders until the
// slot interface is built, except the guard, which the parameter listener already reads.
#include "editor/LUMOAudioProcessorEditor.h"

#include "editor/StateClipboard.h"

void LUMOAudioProcessorEditor::armSlotSwitchGuard() { slotSwitchGuardMs.arm (250); }

void LUMOAudioProcessorEditor::selectSlot (int) {}

void LUMOAudioProcessorEditor::copySlotToOther() {}

void LUMOAudioProcessorEditor::showStateMenu (int, BarButton&) {}

void LUMOAudioProcessorEditor::closeStateMenu() {}

bool LUMOAudioProcessorEditor::copySlotToClipboard (int) { return false; }

bool LUMOAudioProcessorEditor::pasteClipboardIntoSlot (int) { return false; }

bool LUMOAudioProcessorEditor::resetSlot (int) { return false; }

void LUMOAudioProcessorEditor::refreshSlot (int) {}

void LUMOAudioProcessorEditor::flashSlotButton (int) {}

StateClipboard& LUMOAudioProcessorEditor::getStateClipboard()
{
    static StateClipboard clipboard; // one per loaded library, shared by all its windows
    return clipboard;
}
