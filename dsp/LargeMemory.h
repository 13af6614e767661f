#pragma once

#include <cstddef>

// Zeroed memory for buffers of megabytes (delay rings of many seconds, decoded images). It comes
// straight from the system, already zero, and on huge pages where the system offers them: on a
// virtual machine a page fault can cost more than writing its 4 KiB, and a buffer of 50 MB
// faults 12,800 times in small pages, 25 times in huge ones.

namespace LargeMemory
{
/** Zeroed memory of at least bytes, aligned for any type; null when there is none. */
void* allocateZeroed (std::size_t bytes) noexcept;

/** Gives back what allocateZeroed returned for the same count of bytes; null does nothing. */
void release (void* memory, std::size_t bytes) noexcept;

/** What is mapped here beside the heap now, in bytes (the heap's statistics do not see it). */
std::size_t mappedBytes() noexcept;
} // namespace LargeMemory
