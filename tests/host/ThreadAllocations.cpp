#include "ThreadAllocations.h"

#include <cerrno>
#include <cstdint>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    #define LUMO_COUNT_ALLOCATIONS 0
#else
    #define LUMO_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Plain thread-locals: they live in the executable's static TLS block, so reading them never allocates.
thread_local int armedDepth = 0;
thread_local std::size_t allocationsOnThisThread = 0;

inline void noteAllocation() noexcept
{
    if (armedDepth > 0)
        ++allocationsOnThisThread;
}
} // namespace

#if LUMO_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (block, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();

        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* block = __libc_memalign (alignment, size);

        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }
}
#endif

namespace lumo::host
{

ScopedThreadAllocationCount::ScopedThreadAllocationCount() noexcept : countAtStart (allocationsOnThisThread)
{
    ++armedDepth;
}

ScopedThreadAllocationCount::~ScopedThreadAllocationCount()
{
    --armedDepth;
}

std::size_t ScopedThreadAllocationCount::count() const noexcept
{
    return allocationsOnThisThread - countAtStart;
}

bool ScopedThreadAllocationCount::isAvailable() noexcept
{
    return LUMO_COUNT_ALLOCATIONS != 0;
}

} // namespace lumo::host
