#pragma once

#include <juce_core/juce_core.h>

/** Writes data to a temporary file beside target and swaps it into place, so an existing file is only ever
    replaced by complete new contents. True only when target then holds exactly sizeInBytes bytes. Any thread
    but the audio thread. */
[[nodiscard]] bool writeFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes);

/** The parent folder of target exists (or has just been created) and may be written to. */
[[nodiscard]] bool ensureWritableParent (const juce::File& target);
