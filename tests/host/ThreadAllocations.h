#pragma once

#include <cstddef>

namespace lumo::host
{

/** Counts the heap allocations made on the calling thread while it lives. The host test binary interposes the C
    allocator, which operator new uses too, so allocations inside the plug-in's own library are seen as well. */
class ScopedThreadAllocationCount
{
public:
    ScopedThreadAllocationCount() noexcept;
    ~ScopedThreadAllocationCount();

    std::size_t count() const noexcept;

    /** False in sanitizer builds, whose runtime owns the allocator. */
    static bool isAvailable() noexcept;

    ScopedThreadAllocationCount (const ScopedThreadAllocationCount&) = delete;
    ScopedThreadAllocationCount& operator= (const ScopedThreadAllocationCount&) = delete;

private:
    std::size_t countAtStart;
};

} // namespace lumo::host
