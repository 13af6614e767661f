/*
 * Replaces the global operator new and delete so that tests can count the heap allocations a
 * thread makes between allocation::arm and allocation::disarm. The flag and the count are
 * thread-local, so each thread counts only its own allocations. Every new goes through allocate or
 * allocateAligned, which keep the standard loop: try, call the new handler, otherwise throw
 * bad_alloc. Every delete frees with std::free.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-locals of trivial type: reading them never allocates, so operator new may use them.
thread_local bool counting = false;
thread_local std::size_t counted = 0;

// A place for a debugger's breakpoint: it runs for every counted allocation.
__attribute__ ((noinline)) void countedAllocation() noexcept { asm volatile(""); }

void* allocate (std::size_t size)
{
    if (counting)
    {
        ++counted;
        countedAllocation();
    }

    // A request for zero bytes must still yield a distinct non-null pointer, so at least one byte
    // is asked for.
    if (size == 0)
        size = 1;

    for (;;)
    {
        if (auto* p = std::malloc (size))
            return p;

        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++counted;

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment. At an alignment of 16, 20
    // bytes become (20 + 15) / 16 * 16 = 32, and 0 bytes become 16.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    for (;;)
    {
        if (auto* p = std::aligned_alloc (align, rounded))
            return p;

        if (auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}
} // namespace

namespace allocation
{
void arm() noexcept
{
    // Resetting before switching on means each disarm reports only the allocations made since the
    // latest arm.
    counted = 0;
    counting = true;
}

std::size_t disarm() noexcept
{
    counting = false;
    return counted;
}
} // namespace allocation

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the bad_alloc of allocate into a null result.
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

// Declared here where the compiler leaves the sized forms out of <new> (clang, by default).
#ifndef __cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

// Memory from malloc and from aligned_alloc is released by std::free alike, so one body serves
// every form of delete.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
