/*
 * Seeds each noise generator and fills frame buffers from its sample-by-sample tick.
 */
#include "dsp/Noise.h"

#include <atomic>
#include <ctime>

namespace stk
{

namespace
{
std::atomic<uint64_t> instanceCount { 0 };
}

Noise::Noise (Stk& ctx, unsigned int seed) : Generator (ctx)
{
    if (seed != 0)
    {
        state = seed;
        return;
    }

    const auto now = static_cast<uint64_t> (std::time (nullptr));
    // The count advances on every construction, whichever thread builds the instance.
    state = now ^ (instanceCount.fetch_add (1, std::memory_order_relaxed) * 0xd1b54a32d192ed03ull);
}

StkFrames& Noise::tick (StkFrames& frames, unsigned int channel)
{
    // Each frame of the channel gets one fresh tick; the incoming sample value is ignored.
    return tickFrames (frames, channel, "Noise::tick(): channel and StkFrames arguments are incompatible!",
                       [this] (double) {
                           return tick();
                       });
}

} // namespace stk
