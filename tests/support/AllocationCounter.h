#pragma once

#include <cstddef>

namespace lumo::test
{
/** Counts heap allocations, on any thread, while an instance is alive (the test binary replaces the global
    operator new). Used to show that the audio path allocates nothing once prepared. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    std::size_t count() const noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::size_t countAtStart;
};
} // namespace lumo::test
