/*
 * Replaces the C allocation functions and every global operator new and delete with versions that
 * pass straight to glibc's __libc_* functions. While a ScopedThreadAllocationCount is alive on the
 * calling thread, these versions also count each call. The counters are thread-local and never
 * reset. Instead, a scope records them when it starts and reports the difference, and `armedDepth`
 * lets scopes nest. In sanitizer builds none of the replacements are compiled, nothing is counted,
 * and isAvailable reports false.
 */
#include "ThreadAllocations.h"

#include <cerrno>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers the replacements below are left out, and only the counting scope
    // remains.
    #define LUMO_COUNT_ALLOCATIONS 0
#else
    #define LUMO_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Plain thread-locals: they live in the executable's static TLS block, so reading them never allocates.
thread_local int armedDepth = 0;
// Running totals for the thread. They only grow while some scope on this thread is armed.
thread_local std::size_t allocationsOnThisThread = 0;
thread_local std::size_t deallocationsOnThisThread = 0;

// Counts only while at least one scope on this thread is alive.
inline void noteAllocation() noexcept
{
    if (armedDepth > 0)
        ++allocationsOnThisThread;
}

inline void noteDeallocation (const void* block) noexcept
{
    // Freeing nothing is no heap work
    if (armedDepth > 0 && block != nullptr)
        ++deallocationsOnThisThread;
}
} // namespace

#if LUMO_COUNT_ALLOCATIONS
// Each replacement counts once and goes straight to glibc's own functions, so that no call is counted twice (an
// operator new that went through our malloc would be).
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);
    void __libc_free (void*);

    // Each function counts before forwarding, so a call that then fails is still counted.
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

    // Counts both an allocation and a deallocation when given a block. With a null block, only the
    // allocation is counted.
    void* realloc (void* block, std::size_t size) noexcept
    {
        noteAllocation();
        noteDeallocation (block);
        return __libc_realloc (block, size);
    }

    void* reallocarray (void* block, std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        noteDeallocation (block);

        // Refuses a product that would overflow size_t: with size 16, any count above SIZE_MAX /
        // 16 sets ENOMEM and returns null instead of a wrapped size.
        if (size != 0 && count > SIZE_MAX / size)
        {
            errno = ENOMEM;
            return nullptr;
        }

        return __libc_realloc (block, count * size);
    }

    void free (void* block) noexcept
    {
        noteDeallocation (block);
        __libc_free (block);
    }

    // Routed to __libc_memalign, as memalign is, since only the aligned allocator takes the
    // alignment.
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

    void* valloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_pvalloc (size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();

        // The alignment must be a power of two and a multiple of the pointer size. On a 64-bit
        // build, 24 fails the power-of-two test (24 & 23 is 16) and 4 fails the multiple test;
        // either gives EINVAL, already counted.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        auto* block = __libc_memalign (alignment, size);

        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }
}

namespace
{
// Shared by the plain forms of new. A request for 0 bytes asks for 1, so each call returns its own
// non-null block. The loop calls the new-handler until an allocation succeeds and throws bad_alloc
// when there is none. A retried call is counted once.
void* newBlock (std::size_t size)
{
    noteAllocation();

    for (;;)
    {
        if (auto* block = __libc_malloc (size == 0 ? 1 : size))
            return block;

        if (auto* handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

// The same loop as newBlock, with the requested alignment passed to __libc_memalign.
void* newAlignedBlock (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    for (;;)
    {
        if (auto* block = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
            return block;

        if (auto* handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

// All delete forms end here. A null block is not counted, and __libc_free gets the block as given.
void deleteBlock (void* block) noexcept
{
    noteDeallocation (block);
    __libc_free (block);
}

// The nothrow forms of new go through this, which turns bad_alloc, or anything the new-handler
// throws, into a null result.
template <typename Allocate>
void* withoutThrowing (Allocate&& allocate) noexcept
{
    try
    {
        return allocate();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

// clang-format off
void* operator new (std::size_t size)                                                      { return newBlock (size); }
// The array and aligned forms share the two helpers above, so each form is counted exactly once.
void* operator new[] (std::size_t size)                                                    { return newBlock (size); }
void* operator new (std::size_t size, std::align_val_t alignment)                          { return newAlignedBlock (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment)                        { return newAlignedBlock (size, alignment); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept                      { return withoutThrowing ([size] { return newBlock (size); }); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept                    { return withoutThrowing ([size] { return newBlock (size); }); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept   { return withoutThrowing ([=] { return newAlignedBlock (size, alignment); }); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return withoutThrowing ([=] { return newAlignedBlock (size, alignment); }); }

void operator delete (void* block) noexcept                                                { deleteBlock (block); }
void operator delete[] (void* block) noexcept                                              { deleteBlock (block); }
// The size and alignment arguments are ignored, since __libc_free takes only the block.
void operator delete (void* block, std::size_t) noexcept                                   { deleteBlock (block); }
void operator delete[] (void* block, std::size_t) noexcept                                 { deleteBlock (block); }
void operator delete (void* block, std::align_val_t) noexcept                              { deleteBlock (block); }
void operator delete[] (void* block, std::align_val_t) noexcept                            { deleteBlock (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept                 { deleteBlock (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept               { deleteBlock (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept                         { deleteBlock (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept                       { deleteBlock (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept       { deleteBlock (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept     { deleteBlock (block); }
// clang-format on
#endif

namespace lumo::host
{

// Takes the current totals before arming, so the constructor's own work is never in the counts.
ScopedThreadAllocationCount::ScopedThreadAllocationCount() noexcept
    : allocationsAtStart (allocationsOnThisThread), deallocationsAtStart (deallocationsOnThisThread)
{
    ++armedDepth;
}

// Disarms this scope's level. After that, its counts only change while another scope on the thread
// is alive.
ScopedThreadAllocationCount::~ScopedThreadAllocationCount()
{
    --armedDepth;
}

// Must be read on the thread that made the scope, since it subtracts from that thread's own
// counter.
std::size_t ScopedThreadAllocationCount::allocations() const noexcept
{
    return allocationsOnThisThread - allocationsAtStart;
}

std::size_t ScopedThreadAllocationCount::deallocations() const noexcept
{
    return deallocationsOnThisThread - deallocationsAtStart;
}

// A compile-time answer: true only when the replacements above are compiled in.
bool ScopedThreadAllocationCount::isAvailable() noexcept
{
    return LUMO_COUNT_ALLOCATIONS != 0;
}

} // namespace lumo::host
