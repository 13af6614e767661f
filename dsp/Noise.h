#pragma once

#include "dsp/Stk.h"

#include <cstdint>

namespace stk
{

// White noise, uniform in [-1, 1). Each instance has its own generator, so instances neither
// contend for a shared one nor share one sequence.
class Noise : public Generator
{
public:
    // A seed of 0 seeds from the clock (mixed with a per-instance count so that instances built in
    // the same second differ); any other seed gives a repeatable sequence.
    explicit Noise (Stk& ctx, unsigned int seed = 0);

    double tick() noexcept
    {
        const double out = 2.0 * static_cast<double> (next31()) / 2147483648.0 - 1.0;
        lastFrame[0] = out;
        return out;
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel) override;

private:
    // Uniform integer in 0 .. 2^31 - 1.
    uint32_t next31() noexcept
    {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<uint32_t> (z >> 33);
    }

    uint64_t state = 0;
};

} // namespace stk
