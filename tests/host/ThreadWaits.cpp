/*
 * Replaces pthread_mutex_lock, pthread_mutex_trylock, the blocking rwlock read and write locks,
 * and write with versions that count before passing the call on to glibc's own entry points. A
 * thread counts only while at least one ScopedThreadWaitCount lives on it. The counters are
 * cumulative thread-locals: each scope copies them when it is made and reports the difference. In
 * sanitizer builds none of the replacements is compiled, so the counters stay at zero.
 */
#include "ThreadWaits.h"

#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    #define LUMO_COUNT_WAITS 0
#else
    #define LUMO_COUNT_WAITS 1
#endif

namespace
{
// Plain thread-locals in the executable's static TLS block: reading them neither locks nor allocates.
thread_local int armedDepth = 0;
thread_local std::size_t locksOnThisThread = 0;
thread_local std::size_t contendedOnThisThread = 0;
thread_local std::size_t postsOnThisThread = 0;
} // namespace

#if LUMO_COUNT_WAITS
// glibc's own entry points under their older versioned names: the same functions, reached without coming back here.
extern "C"
{
    int lumoRealMutexLock (pthread_mutex_t*);
    int lumoRealMutexTrylock (pthread_mutex_t*);
    int lumoRealRwlockRdlock (pthread_rwlock_t*);
    int lumoRealRwlockTryrdlock (pthread_rwlock_t*);
    int lumoRealRwlockWrlock (pthread_rwlock_t*);
    int lumoRealRwlockTrywrlock (pthread_rwlock_t*);
    // Called by the write replacement below instead of write, which this file defines, so that the
    // replacement does not call itself.
    ssize_t __write (int, const void*, size_t);
}

// Each directive makes calls to the lumoReal name resolve to the named glibc symbol at that
// version, not to the replacements defined further down.
__asm__ (".symver lumoRealMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver lumoRealMutexTrylock,__pthread_mutex_trylock@GLIBC_2.2.5");
__asm__ (".symver lumoRealRwlockRdlock,__pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__ (".symver lumoRealRwlockTryrdlock,__pthread_rwlock_tryrdlock@GLIBC_2.2.5");
__asm__ (".symver lumoRealRwlockWrlock,__pthread_rwlock_wrlock@GLIBC_2.2.5");
__asm__ (".symver lumoRealRwlockTrywrlock,__pthread_rwlock_trywrlock@GLIBC_2.2.5");

namespace
{
/** A blocking lock, counted, with a first try that tells whether it will have to wait. */
template <typename Lock, typename Try>
int countedLock (Lock&& lock, Try&& tryLock) noexcept
{
    // An unarmed thread takes the plain blocking lock with no try and no counting, so code outside
    // any scope behaves as before.
    if (armedDepth == 0)
        return lock();

    // Counted before the try, so each armed lock counts once, whether it waits or fails.
    ++locksOnThisThread;
    const auto tried = tryLock();

    // A return of 0 means the lock was taken without waiting. Any error other than EBUSY is
    // returned as it stands, without falling back to the blocking lock.
    if (tried != EBUSY)
        return tried;

    // EBUSY means another holder at the moment of the try. The lock is counted as contended even
    // if that holder lets go before the blocking call below.
    ++contendedOnThisThread;
    return lock();
}
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        return countedLock ([mutex] { return lumoRealMutexLock (mutex); },
                            [mutex] { return lumoRealMutexTrylock (mutex); });
    }

    // A trylock counts as a lock but never as contended, since it never waits.
    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        if (armedDepth > 0)
            ++locksOnThisThread;

        return lumoRealMutexTrylock (mutex);
    }

    // Read and write locks add to the same counters as mutexes.
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        return countedLock ([lock] { return lumoRealRwlockRdlock (lock); },
                            [lock] { return lumoRealRwlockTryrdlock (lock); });
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        return countedLock ([lock] { return lumoRealRwlockWrlock (lock); },
                            [lock] { return lumoRealRwlockTrywrlock (lock); });
    }

    ssize_t write (int fd, const void* bytes, size_t size)
    {
        if (armedDepth > 0)
        {
            struct stat status;

            // A socket is the only kind of file counted. A failed fstat, for example on a closed
            // descriptor, counts nothing, and the write still runs and reports its own error.
            if (fstat (fd, &status) == 0 && S_ISSOCK (status.st_mode))
                ++postsOnThisThread;
        }

        return __write (fd, bytes, size);
    }
}
#endif

namespace lumo::host
{

// Takes the snapshot before arming, so nothing this constructor does is counted.
ScopedThreadWaitCount::ScopedThreadWaitCount() noexcept
    : locksAtStart (locksOnThisThread), contendedAtStart (contendedOnThisThread), postsAtStart (postsOnThisThread)
{
    // A depth rather than a flag: nested scopes on one thread keep counting until the outermost
    // one ends.
    ++armedDepth;
}

ScopedThreadWaitCount::~ScopedThreadWaitCount()
{
    --armedDepth;
}

// Also includes locks counted while nested scopes on the same thread were alive.
std::size_t ScopedThreadWaitCount::locks() const noexcept
{
    return locksOnThisThread - locksAtStart;
}

std::size_t ScopedThreadWaitCount::contendedLocks() const noexcept
{
    return contendedOnThisThread - contendedAtStart;
}

std::size_t ScopedThreadWaitCount::posts() const noexcept
{
    return postsOnThisThread - postsAtStart;
}

bool ScopedThreadWaitCount::isAvailable() noexcept
{
    return LUMO_COUNT_WAITS != 0;
}

// dlsym with RTLD_DEFAULT searches the global scope in load order. The addresses match only when
// that search finds this executable's definitions before libc's.
bool ScopedThreadWaitCount::bindsLoadedLibraries() noexcept
{
#if LUMO_COUNT_WAITS
    // What the dynamic linker hands a library that asks for these by name
    return dlsym (RTLD_DEFAULT, "pthread_mutex_lock") == reinterpret_cast<void*> (&pthread_mutex_lock)
           && dlsym (RTLD_DEFAULT, "write") == reinterpret_cast<void*> (&write);
#else
    return false;
#endif
}

} // namespace lumo::host
