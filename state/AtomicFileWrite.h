#pragma once

#include "state/FolderHandle.h"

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
    commitFailed,    // the temporary file could not be renamed over the target
    goneAfterCommit  // renamed, but the target's name in the folder written into no longer holds those contents
};

/** Ways for a test to stand in for a full disk or a crash; the defaults change nothing. */
struct AtomicWriteSeam
{
    size_t deviceCapacity = std::numeric_limits<size_t>::max(); // bytes the device takes before it reports it is full
    std::function<void()> beforeRename = {};                    // runs once the temporary file is complete and synced
    std::function<void()> afterRename = {};                     // runs once it has been renamed over the target
};

/** The longest file name the file systems we write to accept, in UTF-8 bytes. */
inline constexpr int maxFileNameBytes = 255;

/** What a temporary file's name adds to its target's: a leading "." and a suffix of 18 bytes. A target name that
    leaves this much room within maxFileNameBytes keeps its whole name in its temporary's. */
inline constexpr int temporaryNameOverheadBytes = 19;

/** A temporary file of a write that died before its rename is removed only once its last change is this old: until
    then it may belong to a write still in progress, in this process or another (a build of ours from before writers
    locked their temporaries at once, say, or one on a disk that stalls). An hour is far beyond any preset's write,
    and a leftover costs nothing meanwhile: it is hidden and never listed. */
inline constexpr int staleTemporaryAgeSeconds = 60 * 60;

/** Writes data to a hidden temporary file beside target, checks that every byte arrived, syncs it, and renames it
    over target. A target that is a symbolic link to a regular file is written through: that file is replaced, the
    link stays; any other link (dangling, or to a device, a pipe or a folder) is replaced itself. The target's folder
    is opened once, and the temporary file is created, renamed and removed relative to it; ok means the target's name
    in that folder holds the renamed contents once the rename is done, as read through the folder's handle rather than
    by a path that may lead elsewhere by then (goneAfterCommit otherwise). The temporary file's name
    never ends in target's extension, so no scan takes it for the real file; it is locked from the moment it is
    created until it is renamed or removed, and it is removed again on any failure (a crash leaves it for
    removeStaleTemporaries). Any thread but the audio thread. */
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

/** Replaces the file name in the open folder with data as replaceOwnFileAtomically does: a link there is replaced
    itself, and nothing else than that folder's entry is ever written, whatever happens to the path that led to it.
    Ok once the rename is done: the caller holds the folder and looks at what the name holds itself if it needs to. */
[[nodiscard]] AtomicWriteStatus replaceFileIn (const FolderHandle& folder,
                                               const juce::String& name,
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

/** Removes the temporary files that writes into folder left behind when their process died before the rename: a
    regular file with a temporary's name, unlocked, and not changed for staleTemporaryAgeSeconds. Files of a write
    still in progress, in this process or another, are left alone. Not recursive. */
void removeStaleTemporaries (const juce::File& folder);

/** removeStaleTemporaries in the open folder. */
void removeStaleTemporaries (const FolderHandle& folder);

/** Removes name from the open folder when it is a stale temporary file, as removeStaleTemporaries would; true when it
    removed it. For a walk that reads the folder's entries itself. */
bool removeIfStaleTemporary (const FolderHandle& folder, const char* name);
