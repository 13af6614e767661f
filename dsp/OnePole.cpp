/*
 * Turns a cutoff into the one-pole coefficient exp(-2π·hz/rate), the rate being the context's rate
 * divided by its divisor.
 */
#include "dsp/OnePole.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

double effectiveRate (const stk::Stk& ctx) noexcept
{
    return ctx.sampleRate / static_cast<double> (static_cast<float> (ctx.divisor));
}
} // namespace

void OnePoleLP::setCutoff (double hz) noexcept
{
    coefficient = std::exp (-twoPi * hz / effectiveRate (*context));
}

void OnePoleHP::setCutoff (double hz) noexcept
{
    const auto hzSingle = static_cast<double> (static_cast<float> (hz));
    // Cutoff and result pass through float; 0 Hz gives 1.
    coefficient = static_cast<float> (std::exp (-twoPi * hzSingle / effectiveRate (*context)));
}
