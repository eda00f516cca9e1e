#pragma once

/** The window's keyboard commands, sent by the key listener to the editor's handleCommandMessage as plain ints. */
enum class EditorCommand : int
{
    toggleInfoPanel = 0xACE1,
    swapSlots = 0xACE2,
    toggleBypass = 0xACE3,
    copySlotToOther = 0xACE4,
    nextCompressorType = 0xACE5,
    toggleDualMono = 0xACE6,
    // 0xACE7 to 0xACE9 are not used
    togglePresetList = 0xACEA,
    nextPreset = 0xACEB,
    previousPreset = 0xACEC,
    toggleDeveloperPanel = 0xACED
};
