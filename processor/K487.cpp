/*
 * Saturates samples in place: setVolume sets the blend amount and moves the render selection from
 * the clean entry, which changes nothing, to the saturating one, which mixes the dry sample,
 * weighted by one minus the amount, with the curve of amount times the sample.
 */
#include "processor/K487.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kGainCompensate = std::pow (10.0f, -4.0f / 20.0f);

const K_487::RenderFunction cleanEntry = &K_487::cleanRender;
const K_487::RenderFunction saturatingEntry = &K_487::satRender;
} // namespace

K_487::K_487() : render (&cleanEntry) {}

K_487::~K_487() = default;

void K_487::setVolume (float volume)
{
    // NaN, like anything at 1e-4 or below, becomes 0; values above 1 are held at 1.
    amount.store (volume > 1e-4f ? std::min (volume, 1.0f) : 0.0f, std::memory_order_relaxed);
    render.store (&saturatingEntry, std::memory_order_relaxed);
}

void K_487::reset()
{
    curve = &K_487::satClipCascade;
}

bool K_487::leavesFiniteSamplesAlone() const noexcept
{
    const auto* entry = render.load (std::memory_order_relaxed);
    return entry == &cleanEntry
        || (entry == &saturatingEntry && amount.load (std::memory_order_relaxed) == 0.0f && curve == &K_487::satClipCascade);
}

void K_487::cleanRender (double&, int) {}

void K_487::satRender (double& sample, int channel)
{
    if (channel != 0 && channel != 1)
        return;

    const auto a = amount.load (std::memory_order_relaxed);
    const auto drive = (float) ((double) a * sample);
    const auto y = (this->*curve) (drive, channel);
    sample = (double) (1.0f - a) * sample + y;
}

double K_487::satClipCascade (double x, int)
{
    auto y = std::clamp ((float) x, -1.0f, 1.0f);

    // Each stage maps y to 1.5y - y³/2, which keeps 1 at 1 and -1 at -1, so a clamped input stays
    // within ±1 before the gain.
    for (int stage = 0; stage < 3; ++stage)
    {
        const auto squared = y * y;
        y = (float) (1.5 * (double) y * (1.0 - (double) squared / 3.0));
    }

    return (double) (y * kGainCompensate);
}
