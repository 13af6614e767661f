#include "dsp/LargeMemory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace LargeMemory
{
namespace
{
constexpr std::size_t hugePage = std::size_t { 2 } << 20;

// Below this the heap serves better: it reuses what it has.
constexpr std::size_t smallest = 2 * hugePage;

std::size_t roundedUp (std::size_t bytes) noexcept
{
    return (bytes + hugePage - 1) / hugePage * hugePage;
}
} // namespace

void* allocateZeroed (std::size_t bytes) noexcept
{
    if (bytes < smallest)
        return std::calloc (bytes == 0 ? 1 : bytes, 1);

    // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
    const auto size = roundedUp (bytes);
    void* mapped = mmap (nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
        return nullptr;

    const auto start = reinterpret_cast<std::uintptr_t> (mapped);
    const auto aligned = (start + hugePage - 1) / hugePage * hugePage;
    const auto head = aligned - start;

    if (head > 0)
        munmap (mapped, head);
    if (hugePage - head > 0)
        munmap (reinterpret_cast<void*> (aligned + size), hugePage - head);

    madvise (reinterpret_cast<void*> (aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*> (aligned);
}

void release (void* memory, std::size_t bytes) noexcept
{
    if (memory == nullptr)
        return;

    if (bytes < smallest)
        std::free (memory);
    else
        munmap (memory, roundedUp (bytes));
}
} // namespace LargeMemory
