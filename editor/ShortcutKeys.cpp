/*
 * Turns a key press into an editor command. The typed character, upper-cased, picks a letter
 * command before any modifier is looked at. Only when no letter matches are Shift with the left or
 * right cursor key read as preset steps.
 */
#include "editor/ShortcutKeys.h"

std::optional<EditorCommand> commandForShortcutKey (const juce::KeyPress& key)
{
    // Upper-casing makes 'i' and 'I' the same shortcut; a key that types no character matches no
    // case.
    switch (juce::CharacterFunctions::toUpperCase (key.getTextCharacter()))
    {
        case 'I':
            return EditorCommand::toggleInfoPanel;
        case 'A':
            return EditorCommand::swapSlots;
        case 'B':
            return EditorCommand::toggleBypass;
        case 'C':
            return EditorCommand::copySlotToOther;
        case 'P':
            return EditorCommand::togglePresetList;
        case 'M':
            return EditorCommand::nextCompressorType;
        case 'D':
            return EditorCommand::toggleDualMono;
        case 'G':
            return EditorCommand::toggleDeveloperPanel;
        default:
            break;
    }

    if (! key.getModifiers().isShiftDown())
        return std::nullopt;

    if (key.getKeyCode() == juce::KeyPress::rightKey)
        return EditorCommand::nextPreset;

    if (key.getKeyCode() == juce::KeyPress::leftKey)
        return EditorCommand::previousPreset;

    return std::nullopt;
}
