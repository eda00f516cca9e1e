#include "state/AtomicFileWrite.h"

namespace
{
constexpr size_t streamBufferBytes = 32768;
}

bool ensureWritableParent (const juce::File& target)
{
    if (target.getFullPathName().isEmpty())
        return false;

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;
    return parent.isDirectory() && parent.hasWriteAccess();
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0)
        return false;
    if (! ensureWritableParent (target))
        return false;

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile(), streamBufferBytes);
        if (! out.openedOk())
            return false;
        if (! out.write (data, sizeInBytes))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return false;

    return target.existsAsFile() && target.getSize() == (juce::int64) sizeInBytes;
}
