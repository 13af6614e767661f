#include "dsp/LargeMemory.h"

#include <atomic>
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

std::atomic<std::size_t> mappedTotal { 0 };

constexpr std::size_t smallPage = 4096;

std::size_t mappedSize (std::size_t bytes) noexcept
{
    return (bytes + smallPage - 1) / smallPage * smallPage;
}
} // namespace

void* allocateZeroed (std::size_t bytes) noexcept
{
    if (bytes < smallest)
        return std::calloc (bytes == 0 ? 1 : bytes, 1);

    // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary; the whole
    // huge pages it holds are asked for as such, the rest stays in small ones.
    const auto size = mappedSize (bytes);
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

    madvise (reinterpret_cast<void*> (aligned), size / hugePage * hugePage, MADV_HUGEPAGE);
    mappedTotal += size;
    return reinterpret_cast<void*> (aligned);
}

void release (void* memory, std::size_t bytes) noexcept
{
    if (memory == nullptr)
        return;

    if (bytes < smallest)
        std::free (memory);
    else
    {
        munmap (memory, mappedSize (bytes));
        mappedTotal -= mappedSize (bytes);
    }
}

std::size_t mappedBytes() noexcept
{
    return mappedTotal.load (std::memory_order_relaxed);
}
} // namespace LargeMemory
