#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace lumo::test
{
/** The names of a folder's files and folders, sorted: what a leftover or a missing file shows up in. */
inline juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

/** Dates the file's last change back to before any temporary counts as stale: a dead write's leftover as anyone
    finds it a while later. True when its time could be set. */
bool makeStale (const juce::File& file);

/** Replaces target with data in a child process that is killed (SIGKILL) once the temporary file is complete and
    synced, just before its rename: what a host crash or a power cut leaves. True when the child died there. */
bool killWriteBeforeRename (const juce::File& target, const juce::String& data);

/** Runs fn on a thread of its own as the user "nobody", for whom chmod means what it says (this process may be
    root, which may write anything); on this thread when the process is no superuser to begin with. False, with
    fn not run, when the thread cannot drop its rights. */
bool runAsUnprivilegedUser (const std::function<void()>& fn);

/** A tmpfs of a given size mounted on a folder for its lifetime, standing in for a full disk. Needs the right to
    mount (root); whyNot says what failed when it could not be mounted. */
class SmallFilesystem
{
public:
    SmallFilesystem (const juce::File& mountPoint, const juce::String& size);
    ~SmallFilesystem();

    bool isMounted() const noexcept { return mounted; }
    const juce::String& whyNot() const noexcept { return reason; }

    /** Gives it a new size, keeping its files: more room for the next start. */
    bool resize (const juce::String& size);

    /** Writes a filler file until the file system refuses another byte. */
    void fill();

private:
    juce::File folder;
    juce::String reason;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE (SmallFilesystem)
};
} // namespace lumo::test
