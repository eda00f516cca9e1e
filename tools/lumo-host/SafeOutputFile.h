#pragma once

#include "tools/lumo-host/NativePath.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace lumo::host
{

/** An output written under a temporary name beside its target and renamed over the target only by commit(), after
    everything reached the disk: until then, on any failure, and when the process is interrupted, the target keeps
    whatever it held and the temporary file is removed. A target that is a symbolic link is written through it. A
    file replaced keeps its permission bits and group; a new one gets the mode any new file gets. Any name the file
    system takes can be written: the temporary's name holds as much of the target's as fits beside its own part. */
class SafeOutputFile
{
public:
    explicit SafeOutputFile (const NativePath& target);
    ~SafeOutputFile();

    /** Creates the temporary file; false with the reason when the target cannot be written. */
    [[nodiscard]] bool open (juce::String& error);

    /** A stream into the temporary file. It may be handed to a writer that owns and deletes it; any failure to
        write is kept here and reported by commit(). Valid after a successful open(), at most once. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Flushes and syncs the temporary file and renames it over the target; false with the reason otherwise, and
        the target is then untouched. Any stream handed out must be gone by now. */
    [[nodiscard]] bool commit (juce::String& error);

    /** Why a stream handed out failed to write ("writing X failed: No space left on device"), or nothing. */
    juce::String describeWriteError() const;

    /** The file the output ends up in (the target, or what its link points at). */
    const NativePath& getTarget() const noexcept { return target; }

    /** Notes a failure of a stream handed out (from the stream itself). */
    void noteWriteError (int errorNumber) noexcept;

private:
    void discard() noexcept;

    NativePath target, temporary;
    int descriptor = -1;
    int writeError = 0;
    int cleanupSlot = -1;
    bool committed = false;
    JUCE_DECLARE_NON_COPYABLE (SafeOutputFile)
};

/** True when both name one existing file, whatever the path: the same file through a link, "./x" and "x",
    a hard link. */
bool isSameExistingFile (const NativePath& a, const NativePath& b);

} // namespace lumo::host
