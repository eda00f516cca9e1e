#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Creates path exclusively (write only, close-on-exec) as a new file that is to be renamed over replaced. When
    replaced is a regular file (a link is not followed: pass the file the rename replaces, the real file when a write
    goes through a link), the new file takes over its permission bits and its group before anything is written to it,
    so a replacement is never readable more widely than the file it replaces, not even for a moment. The group is
    kept where the user may set it; where not, the group gets no more rights than everyone else, since the user's
    own group may hold people the file was never open to. Set-user-id and set-group-id are kept only when owner and
    group stay the same. Anything else (no file, a link, a folder) makes the new file get newFileMode masked by the
    umask, as any new file. The descriptor, or -1 with errno set. Any thread but the audio thread. */
[[nodiscard]] int createReplacementFile (const juce::File& path, const juce::File& replaced, mode_t newFileMode);

/** As createReplacementFile, for the names name and replacedName in the open folder folderDescriptor. */
[[nodiscard]] int
createReplacementFileAt (int folderDescriptor, const char* name, const char* replacedName, mode_t newFileMode);
