#pragma once

#include <cstddef>

namespace lumo::host
{

/** Counts the heap calls made on the calling thread while it lives: every allocation (operator new and new[] in all
    their forms, malloc, calloc, realloc, reallocarray, aligned_alloc, memalign, posix_memalign, valloc, pvalloc) and
    every deallocation (operator delete and delete[] in all their forms, free, and a realloc of a block). The test
    binary that links this file replaces all of them, and the dynamic linker binds a loaded plug-in's calls to the
    replacements, so the plug-in's own work is counted as well. Other threads are not counted. */
class ScopedThreadAllocationCount
{
public:
    ScopedThreadAllocationCount() noexcept;
    ~ScopedThreadAllocationCount();

    std::size_t allocations() const noexcept;
    std::size_t deallocations() const noexcept;

    /** Allocations and deallocations together: zero when the thread did no heap work at all. */
    std::size_t count() const noexcept { return allocations() + deallocations(); }

    /** False in sanitizer builds, whose runtime owns the allocator. */
    static bool isAvailable() noexcept;

    ScopedThreadAllocationCount (const ScopedThreadAllocationCount&) = delete;
    ScopedThreadAllocationCount& operator= (const ScopedThreadAllocationCount&) = delete;

private:
    std::size_t allocationsAtStart, deallocationsAtStart;
};

} // namespace lumo::host
