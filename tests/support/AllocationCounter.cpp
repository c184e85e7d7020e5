/*
 * Replaces the global operator new and delete forms so that each heap allocation on a thread
 * increments a thread-local counter while that thread is armed. Constructing an AllocationScope
 * zeroes the counter and arms it, the destructor disarms it, and count reads it. Every delete form
 * calls free, which pairs with both malloc and aligned_alloc.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocations = 0;

void* allocateOrNull (std::size_t size, std::size_t alignment = 0)
{
    if (armed)
        ++allocations;
    // Alignments up to max_align_t go to malloc, which already meets them. A zero size becomes 1,
    // so a zero-byte new still gets a distinct non-null pointer.
    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size == 0 ? 1 : size);
    // aligned_alloc needs the size rounded up to a multiple of the alignment: 100 bytes at
    // alignment 64 becomes 128.
    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (void* memory = allocateOrNull (size, alignment))
        return memory;
    throw std::bad_alloc();
}
} // namespace

AllocationScope::AllocationScope()
{
    // Nested scopes share one counter: an inner scope zeroes it, and the inner scope's end disarms
    // the outer one too.
    allocations = 0;
    armed = true;
}

AllocationScope::~AllocationScope() { armed = false; }

std::size_t AllocationScope::count() const { return allocations; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocate (size, (std::size_t) alignment); }
// The nothrow forms return null instead of throwing when memory runs out.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
