#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <sys/types.h>

/** Which folder a handle has open, by whatever name or link it was reached: the device and inode of its fstat. */
struct FolderIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool isKnown() const noexcept { return inode != 0; }
    bool operator== (const FolderIdentity& other) const noexcept
    {
        return device == other.device && inode == other.inode;
    }
    bool operator!= (const FolderIdentity& other) const noexcept { return ! operator== (other); }
    bool operator<(const FolderIdentity& other) const noexcept
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

/** An open folder, closed with the object. Files in it are created, replaced, read and removed relative to it
    (openat, renameat, unlinkat), and folders below it are opened relative to it: once it is open, a name on the way to
    it that changes (a folder exchanged for a link) changes nothing about where that happens. Opening one costs one
    open and one fstat, however deep a link leads. Any thread but the audio thread. */
class FolderHandle
{
public:
    /** Whether a link in the name's place is followed or refused. */
    enum class Links
    {
        follow,
        refuse
    };

    FolderHandle() noexcept = default;
    FolderHandle (FolderHandle&& other) noexcept;
    FolderHandle& operator= (FolderHandle&& other) noexcept;
    ~FolderHandle();

    /** The folder at path, every link on the way followed. Not open when it is missing or no folder. */
    static FolderHandle open (const juce::File& folder);

    /** The folder name (a single name, without '/') in this one. With Links::refuse a link there opens nothing, and
        errno is then ELOOP or ENOTDIR. Not open when this one is not, or with errno set. */
    FolderHandle openChild (const char* name, Links links) const;

    /** The folder at path, relative to this one unless it starts with '/', every link on the way followed: where a
        link's text leads. */
    FolderHandle openPath (const char* path) const;

    /** The folder this one lies in (".."); the file system's root is its own parent. */
    FolderHandle openParent() const;

    /** Creates the folder name in this one unless something of that name is there; the mode is the umask's. */
    bool createChildFolder (const char* name) const;

    bool isOpen() const noexcept { return descriptor >= 0; }
    int get() const noexcept { return descriptor; }
    const FolderIdentity& identity() const noexcept { return id; }

    /** This process may create and remove files in the folder. */
    bool isWritable() const;

    /** What is called name in this folder is itself a regular file (a link to one is not). */
    bool holdsRegularFile (const char* name) const;

private:
    explicit FolderHandle (int openedDescriptor) noexcept;
    void close() noexcept;

    int descriptor = -1;
    FolderIdentity id;

    JUCE_DECLARE_NON_COPYABLE (FolderHandle)
};

/** The entries of an open folder, "." and ".." among them, from the start. Read through a descriptor of the
    listing's own, so the folder's handle stays free for opening, looking at and removing what the listing finds. */
class FolderListing
{
public:
    explicit FolderListing (const FolderHandle& folder);
    ~FolderListing();

    bool isOpen() const noexcept { return listing != nullptr; }

    /** The next entry; null at the end, or when the listing is not open. */
    const struct dirent* next();

private:
    DIR* listing = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FolderListing)
};
