#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <limits>

/** How far a replacement got: ok, or the first step that failed. The target is only ever replaced by complete,
    synced contents; on any failure it holds what it held before (or stays absent). */
enum class AtomicWriteStatus
{
    ok,
    noFolder,        // the target's folder is missing and could not be created
    noWriteAccess,   // the folder may not be written
    temporaryFailed, // the temporary file could not be created
    writeFailed,     // a write, the sync or the size check of the temporary file failed
    commitFailed     // the temporary file could not be renamed over the target
};

/** Ways for a test to stand in for a full disk or a crash; the defaults change nothing. */
struct AtomicWriteSeam
{
    size_t deviceCapacity = std::numeric_limits<size_t>::max(); // bytes the device takes before it reports it is full
    std::function<void()> beforeRename = {};                    // runs once the temporary file is complete and synced
};

/** The longest file name the file systems we write to accept, in UTF-8 bytes. */
inline constexpr int maxFileNameBytes = 255;

/** What a temporary file's name adds to its target's: a leading "." and a suffix of 18 bytes. A target name that
    leaves this much room within maxFileNameBytes keeps its whole name in its temporary's. */
inline constexpr int temporaryNameOverheadBytes = 19;

/** Writes data to a hidden temporary file beside target, checks that every byte arrived, syncs it, and renames it
    over target. A target that is a symbolic link to a regular file is written through: that file is replaced, the
    link stays; any other link (dangling, or to a device, a pipe or a folder) is replaced itself. The temporary file's name never ends in target's extension, so no scan takes it for the real file, and
    it is removed again on any failure (a crash leaves it for removeStaleTemporaries). Any thread but the audio
    thread. */
[[nodiscard]] AtomicWriteStatus replaceFileAtomically (const juce::File& target,
                                                       const void* data,
                                                       size_t sizeInBytes,
                                                       const AtomicWriteSeam& seam = {});

/** As replaceFileAtomically, but a target that is a symbolic link is always replaced itself and nothing is written
    through it: for files that are the writer's own (the factory installer's), where a link someone put in their
    place must not lead the write to the file it points at. */
[[nodiscard]] AtomicWriteStatus replaceOwnFileAtomically (const juce::File& target,
                                                          const void* data,
                                                          size_t sizeInBytes,
                                                          const AtomicWriteSeam& seam = {});

/** replaceFileAtomically of non-empty data; true only when target then holds exactly sizeInBytes bytes. */
[[nodiscard]] bool writeFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes);

/** The file a write to target replaces: the regular file target points at when it is a symbolic link to one,
    else target. */
juce::File resolveWriteTarget (const juce::File& target);

/** The parent folder of target exists (or has just been created) and may be written to. */
[[nodiscard]] bool ensureWritableParent (const juce::File& target);

/** True for a name replaceFileAtomically gives its temporary files. */
bool isAtomicWriteTemporaryName (const juce::String& fileName);

/** Removes the temporary files that writes into folder left behind when their process died before the rename.
    Files of a write still in progress, in this process or another, are left alone. Not recursive. */
void removeStaleTemporaries (const juce::File& folder);
