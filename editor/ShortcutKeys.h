#pragma once

#include "editor/EditorCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The window's shortcut keys: a letter stands for its command by the character it types, in either case and
    whatever modifiers are held; the left and right cursor keys step through the presets only with Shift held.
    Anything else is no shortcut. */
std::optional<EditorCommand> commandForShortcutKey (const juce::KeyPress& key);
