#pragma once

// Counts heap allocations made by the calling thread while it is armed. The counting
// replacement of the global operator new lives in AllocationCounter.cpp and serves the whole
// test runner; disarmed, it only forwards to malloc.

#include <cstddef>

namespace allocation
{
/** Starts counting on this thread. */
void arm() noexcept;

/** Stops counting on this thread and answers the number of allocations seen since arm(). */
std::size_t disarm() noexcept;

/** Counts allocations made by the calling thread for as long as it lives. */
class ScopedCount
{
public:
    ScopedCount() noexcept { arm(); }
    ~ScopedCount()
    {
        if (armed)
            disarm();
    }

    std::size_t finish() noexcept
    {
        armed = false;
        return disarm();
    }

    ScopedCount (const ScopedCount&) = delete;
    ScopedCount& operator= (const ScopedCount&) = delete;

private:
    bool armed = true;
};
} // namespace allocation
