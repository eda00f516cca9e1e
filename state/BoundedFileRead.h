#pragma once

#include <juce_core/juce_core.h>

/** Reading the files that anyone may put in the preset folder (a user, a sync tool, another program): only regular
    files, a link followed to one, opened without blocking and read up to a bound. A FIFO, a device, a socket or a
    folder is never read, so nothing there can hang or flood a read. Any thread but the audio thread. */

/** True when the file, links followed, is a regular file. */
[[nodiscard]] bool isRegularFile (const juce::File& file);

/** The whole of a regular file of at most maxBytes bytes (links followed). False, with out empty, for a missing
    file, anything that is not a regular file, a larger file, or a failed read. */
[[nodiscard]] bool readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out);

/** As readRegularFile, for the file name in the open folder folderDescriptor (or AT_FDCWD): a change to the path that
    led to that folder does not change which file is read. With followLinks false, a link there is not read. */
[[nodiscard]] bool readRegularFileAt (
    int folderDescriptor, const char* name, size_t maxBytes, juce::MemoryBlock& out, bool followLinks = true);
