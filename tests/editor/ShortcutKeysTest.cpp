/*
 * Checks commandForShortcutKey, which maps a JUCE KeyPress to an optional EditorCommand. Letters
 * give their command in either case and whatever the modifiers. Left and right give the preset
 * steps only with Shift held. Every other key gives nullopt. The letter and cursor helpers build
 * key presses in the shape the tests need, and each table row runs under SCOPED_TRACE so a failure
 * names its case.
 */
#include "editor/ShortcutKeys.h"

#include <gtest/gtest.h>

namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

// One row of a table test: the label shown by SCOPED_TRACE, the key to feed in, and the command
// expected, with nullopt meaning the key must be no shortcut.
struct KeyCase
{
    const char* what;
    KeyPress key;
    std::optional<EditorCommand> expected;
};

// Builds a typed character's key press with the upper-case character as key code and the character
// as typed as its text, e.g. letter ('a') gives key code 'A' with text 'a'.
KeyPress letter (juce::juce_wchar character, int modifiers = 0)
{
    return { (int) juce::CharacterFunctions::toUpperCase (character), ModifierKeys (modifiers), character };
}

// Cursor and control keys carry no text character, so 0 goes in its place and only the key code
// and modifiers are left to match on.
KeyPress cursor (int keyCode, int modifiers = 0) { return { keyCode, ModifierKeys (modifiers), 0 }; }

TEST (ShortcutKeys, EachLetterStandsForItsCommandInEitherCase)
{
    // The eight letters and their commands; each is tried both lower case without modifiers and
    // upper case with Shift.
    const std::pair<char, EditorCommand> letters[] = {
        { 'i', EditorCommand::toggleInfoPanel },    { 'a', EditorCommand::swapSlots },
        { 'b', EditorCommand::toggleBypass },       { 'c', EditorCommand::copySlotToOther },
        { 'm', EditorCommand::nextCompressorType }, { 'd', EditorCommand::toggleDualMono },
        { 'p', EditorCommand::togglePresetList },   { 'g', EditorCommand::toggleDeveloperPanel },
    };

    for (const auto& [character, command] : letters)
    {
        SCOPED_TRACE (juce::String::charToString ((juce::juce_wchar) character).toStdString());
        EXPECT_EQ (commandForShortcutKey (letter (character)), command);
        // A shifted keystroke arrives as the upper-case character with Shift set, and it must give
        // the same command as the plain letter.
        EXPECT_EQ (commandForShortcutKey (letter (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) character),
                                                  ModifierKeys::shiftModifier)),
                   command);
    }
}

TEST (ShortcutKeys, ModifiersDoNotMatterForLettersButTheCursorKeysNeedShift)
{
    // Ctrl and Alt do not stop a letter, while the arrows need Shift; an extra Ctrl beside Shift
    // still counts, and Shift with up is no shortcut.
    const KeyCase cases[] = {
        { "Ctrl+a", letter ('a', ModifierKeys::ctrlModifier), EditorCommand::swapSlots },
        { "Alt+Shift+B",
          letter ('B', ModifierKeys::altModifier | ModifierKeys::shiftModifier),
          EditorCommand::toggleBypass },
        { "Shift+right", cursor (KeyPress::rightKey, ModifierKeys::shiftModifier), EditorCommand::nextPreset },
        { "Shift+left", cursor (KeyPress::leftKey, ModifierKeys::shiftModifier), EditorCommand::previousPreset },
        { "Ctrl+Shift+right",
          cursor (KeyPress::rightKey, ModifierKeys::shiftModifier | ModifierKeys::ctrlModifier),
          EditorCommand::nextPreset },
        { "right alone", cursor (KeyPress::rightKey), std::nullopt },
        { "left alone", cursor (KeyPress::leftKey), std::nullopt },
        { "Ctrl+right", cursor (KeyPress::rightKey, ModifierKeys::ctrlModifier), std::nullopt },
        { "Shift+up", cursor (KeyPress::upKey, ModifierKeys::shiftModifier), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (commandForShortcutKey (c.key), c.expected);
    }
}

TEST (ShortcutKeys, OtherKeysAreNoShortcut)
{
    // Letters outside the table stay unused in either case (Shift+E as much as x), and digits,
    // space, Escape and Shift+Return give nothing either.
    const KeyCase cases[] = {
        { "unused letter", letter ('x'), std::nullopt },
        { "unused letter with Shift", letter ('E', ModifierKeys::shiftModifier), std::nullopt },
        { "digit", letter ('1'), std::nullopt },
        { "space", letter (' '), std::nullopt },
        { "Shift+Return", cursor (KeyPress::returnKey, ModifierKeys::shiftModifier), std::nullopt },
        { "Escape", cursor (KeyPress::escapeKey), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (commandForShortcutKey (c.key), c.expected);
    }
}
} // namespace
