#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a scope is armed (the test binary
// replaces the global allocation functions).
class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    std::size_t count() const;
};
