/*
 * Replaces the global new and delete operators for the test binary. Every allocation goes through
 * malloc or aligned_alloc. While at least one AllocationCounter is alive, each allocation on any
 * thread adds one to a process-wide tally. A counter records the tally when built, and count()
 * returns how far it has grown since. Every delete form releases memory with free.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Holds the number of live counters; counting is on while it is above zero. Relaxed loads are
// enough because only the totals matter.
std::atomic<int> armedCounters { 0 };
// The tally only ever grows, so differences between two readings are always valid.
std::atomic<std::size_t> allocationsWhileArmed { 0 };

void* allocate (std::size_t size)
{
    if (armedCounters.load (std::memory_order_relaxed) > 0)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    // For a size of 0, one byte is requested, so new still returns a unique non-null pointer.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (armedCounters.load (std::memory_order_relaxed) > 0)
        allocationsWhileArmed.fetch_add (1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc needs a size that is a multiple of the alignment. For example, size 40 with
    // alignment 32 rounds up to 64.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (auto* memory = std::aligned_alloc (align, rounded))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

// The nothrow forms turn the bad_alloc from allocate into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Memory from both malloc and aligned_alloc is released with free, so every delete form below does
// the same.
void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}

namespace lumo::test
{
// The tally is read before arming, so this counter's own construction adds nothing.
AllocationCounter::AllocationCounter() noexcept
    : countAtStart (allocationsWhileArmed.load())
{
    armedCounters.fetch_add (1);
}

AllocationCounter::~AllocationCounter()
{
    armedCounters.fetch_sub (1);
}

std::size_t AllocationCounter::count() const noexcept
{
    // Counts every allocation on any thread during this counter's life, including those made while
    // other counters were also armed.
    return allocationsWhileArmed.load() - countAtStart;
}
} // namespace lumo::test
