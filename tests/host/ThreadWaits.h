#pragma once

#include <cstddef>

namespace lumo::host
{

/** Counts, on the calling thread while it lives, what can make the thread wait for another one: every mutex lock
    (pthread_mutex_lock and trylock, and the read and write locks of a pthread_rwlock), the locks among them that
    another thread held at that moment, and every post to a message queue. On Linux JUCE posts a message by storing it
    under the queue's lock and writing a byte to the queue's socket, which wakes the message thread: each write to a
    socket counts as one post. As with the heap calls, the test binary that links this file replaces those functions
    and the dynamic linker binds a loaded plug-in's calls to the replacements, so the plug-in's own locks and posts
    are counted. Other threads are not counted. */
class ScopedThreadWaitCount
{
public:
    ScopedThreadWaitCount() noexcept;
    ~ScopedThreadWaitCount();

    std::size_t locks() const noexcept;
    /** The locks that found their mutex held by another thread and had to wait for it. */
    std::size_t contendedLocks() const noexcept;
    std::size_t posts() const noexcept;

    /** False in sanitizer builds, whose runtime replaces these functions itself. */
    static bool isAvailable() noexcept;

    /** Whether a library loaded now would have its mutex locks and writes bound to the counting replacements. */
    static bool bindsLoadedLibraries() noexcept;

    ScopedThreadWaitCount (const ScopedThreadWaitCount&) = delete;
    ScopedThreadWaitCount& operator= (const ScopedThreadWaitCount&) = delete;

private:
    std::size_t locksAtStart, contendedAtStart, postsAtStart;
};

} // namespace lumo::host
