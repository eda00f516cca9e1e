#pragma once

#include <juce_core/juce_core.h>

/** The outcome of a preset save: code 0 with an empty message, or a failure code with its fixed message. */
struct PresetSaveResult
{
    enum Code
    {
        ok = 0,
        invalidName = 1,
        presetFolderError = 2,
        noWriteAccess = 3,
        temporaryFileError = 4,
        writeError = 5,
        commitError = 6,
        saveFailed = 7
    };

    int code = ok;
    juce::String message;

    bool wasOk() const noexcept { return code == ok; }

    static PresetSaveResult success() { return {}; }
    static PresetSaveResult failure (Code failureCode, const juce::String& text) { return { failureCode, text }; }
};
