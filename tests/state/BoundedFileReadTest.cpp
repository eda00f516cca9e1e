/*
 * Tests readRegularFile and isRegularFile against regular files, links, folders, missing paths, a
 * FIFO and character devices, using a throwaway folder that removes itself. The first test checks
 * the byte bound and that the output ends up holding either the whole file or nothing. The second
 * uses a watchdog to show that reads of a FIFO or a device return promptly and are refused.
 */
#include "state/BoundedFileRead.h"

#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

// Owns a temporary folder and makes the files, FIFOs and links the cases need inside it; the
// destructor removes them all.
struct Folder
{
    Folder() { root.createDirectory(); }
    ~Folder() { root.deleteRecursively(); }

    juce::File file (const char* name, const juce::String& text) const
    {
        const auto f = root.getChildFile (name);
        f.replaceWithText (text, false, false, nullptr);
        return f;
    }
    juce::File fifo (const char* name) const
    {
        const auto f = root.getChildFile (name);
        EXPECT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
        return f;
    }
    juce::File link (const char* name, const juce::File& target) const
    {
        const auto f = root.getChildFile (name);
        EXPECT_TRUE (target.createSymbolicLink (f, true));
        return f;
    }

    juce::File root = juce::File::createTempFile ("boundedread");
};

/** Lets a reader stuck in opening a FIFO go: the write end opened and closed gives it an end of file. */
void releaseFifo (const juce::File& fifo)
{
    // A non-blocking write open fails when no reader is waiting, so the close happens only when
    // the open succeeded.
    const auto descriptor = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0)
        ::close (descriptor);
}
} // namespace

TEST (BoundedFileRead, ReadsRegularFilesUpToTheirBoundAndThroughLinks)
{
    const Folder folder;
    const auto text = folder.file ("text.txt", "0123456789");
    // A 10-byte file read with a bound of 10 succeeds; with a bound of 9 it fails and yields
    // nothing.
    const struct
    {
        juce::File file;
        size_t maxBytes;
        bool read;
    } cases[] = {
        { text, 10, true },
        { text, 9, false }, // one byte too many: nothing at all
        { folder.link ("link.txt", text), 10, true },
        { folder.file ("empty.txt", ""), 10, true },
        { folder.root, 10, false },
        { folder.root.getChildFile ("missing.txt"), 10, false },
        { folder.link ("dangling.txt", folder.root.getChildFile ("missing.txt")), 10, false },
        { {}, 10, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName() + " at most " + juce::String (c.maxBytes));
        // The output starts with stale bytes, so each case also shows the block is emptied on
        // failure and when reading an empty file.
        juce::MemoryBlock out ("stale", 5);
        EXPECT_EQ (readRegularFile (c.file, c.maxBytes, out), c.read);
        EXPECT_EQ (out.toString(), c.read && c.file.getSize() > 0 ? "0123456789" : "");
    }
}

TEST (BoundedFileRead, NeverBlocksOnAFifoNorFloodsFromADevice)
{
    const Folder folder;
    const auto fifo = folder.fifo ("fifo.zol");
    const juce::File targets[] = {
        fifo,
        folder.link ("fifoLink.zol", fifo),
        folder.link ("zero.zol", juce::File ("/dev/zero")),
        folder.link ("random.zol", juce::File ("/dev/urandom")),
        juce::File ("/dev/zero"),
    };
    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_FALSE (isRegularFile (target));
        juce::MemoryBlock out;
        // Should a read block while opening the FIFO, the watchdog opens its write end after 5 s
        // so the read returns, and hasFired then fails the case.
        const lumo::test::Watchdog watchdog (5s, [&] { releaseFifo (fifo); });
        EXPECT_FALSE (readRegularFile (target, 1024 * 1024, out));
        EXPECT_FALSE (watchdog.hasFired());
        EXPECT_TRUE (out.isEmpty());
    }
}
