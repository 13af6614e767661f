/*
 * Carries filter coefficients from one writer at a time to the audio thread through a sequence
 * lock and runs them as a transposed direct-form filter of order 1 to maxOrder. A target set packs
 * b0 ... bn and then a1 ... an, 2n + 1 values; orders up to 3 glide each coefficient through its
 * own MSmoother (b0 ... b3 in slots 0 to 3, a1 ... a3 in 4 to 6), while higher orders use the
 * targets directly. Each process call first tries to read the latest complete set and otherwise
 * keeps the last one it read.
 */
#include "dsp/SMACore.h"

#include <algorithm>
#include <cmath>

namespace smacore
{

Coefficients::Coefficients()
{
    const double passThrough[] = { 1.0, 0.0, 0.0 };
    // Three values mean order 1 with b0 = 1 and b1 = a1 = 0, so a filter that never receives
    // coefficients passes its input through.
    publish (passThrough, 3);
}

// A sequence lock with a single writer at a time: odd while values are being written.
void Coefficients::publish (const double* normalised, int numValues) noexcept
{
    const auto seq = sequence.load (std::memory_order_relaxed);
    // Making the count odd before any value changes lets a reader that finds it even and unchanged
    // trust its copy; the release fence keeps the value stores from becoming visible before the
    // odd count.
    sequence.store (seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    for (int i = 0; i < numValues; ++i)
        values[(size_t) i].store (normalised[i], std::memory_order_relaxed);
    count.store (numValues, std::memory_order_relaxed);

    sequence.store (seq + 2, std::memory_order_release);
}

int Coefficients::tryRead (double* dest) const noexcept
{
    const auto before = sequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0)
        return 0;

    const auto n = std::clamp (count.load (std::memory_order_relaxed), 0, capacity);
    for (int i = 0; i < n; ++i)
        dest[i] = values[(size_t) i].load (std::memory_order_relaxed);

    std::atomic_thread_fence (std::memory_order_acquire);
    // Returns 0 when a publish overlapped the copy, so callers keep their previous set.
    return sequence.load (std::memory_order_relaxed) == before ? n : 0;
}

Filter::Filter()
{
    state.calloc ((size_t) maxOrder + 1);
    numTargets = coefficients.tryRead (targets);
    order = (uint64_t) std::max (1, (numTargets - 1) / 2);
}

void Filter::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& s : coefficientSmoothers)
    {
        s.prepare (spec);
        // Glides restart from the pass-through set: b0 at 1, every other coefficient at 0.
        s.current = 0.0;
    }
    coefficientSmoothers[0].current = 1.0;

    if (const auto n = coefficients.tryRead (targets); n > 0)
        numTargets = n;

    resetOrder ((numTargets - 1) / 2);
}

void Filter::resetOrder (int newOrder) noexcept
{
    order = (uint64_t) std::clamp (newOrder, 1, maxOrder);
    // A new order zeroes the whole state, since the old terms mean nothing at another order.
    std::fill (state.get(), state.get() + maxOrder + 1, 0.0);
}

void Filter::process (double* data, int numSamples) noexcept
{
    // While an assignment is under way the previous complete set stays in use.
    if (const auto n = coefficients.tryRead (targets); n > 0)
        numTargets = n;

    processInternal (data, data, numSamples, targets, numTargets);
}

void Filter::processInternal (const double* input, double* output, int numSamples,
                              const double* t, int count) noexcept
{
    // Seven values give order 3; a count below 3, even 0, still runs as order 1.
    const auto n = std::clamp ((count - 1) / 2, 1, maxOrder);
    if ((uint64_t) n != order)
        resetOrder (n);

    // Bypass still runs the filter and its glides and only swaps the output for the input, so the
    // state is current when bypass ends.
    const bool bypassed = bypass.load (std::memory_order_relaxed);
    auto* s = state.get();
    auto& sm = coefficientSmoothers;

    if (n == 1)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // At order 1 the targets are b0, b1, a1, so a1 is t[2] but still glides in slot 4.
            const auto b0 = sm[0].step (t[0]), b1 = sm[1].step (t[1]), a1 = sm[4].step (t[2]);
            const auto x = input[i];
            const auto out = b0 * x + s[0];
            s[0] = b1 * x - a1 * out;
            output[i] = bypassed ? x : out;
        }
    }
    else if (n == 2 && settled (t, { 0, 1, 2, 4, 5 }))
    {
        // A glide that has arrived stays on its target: the same steps with fixed coefficients,
        // the state in locals, since output might alias it.
        const auto b0 = t[0], b1 = t[1], b2 = t[2], a1 = t[3], a2 = t[4];
        auto s0 = s[0], s1 = s[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = input[i];
            const auto out = b0 * x + s0;
            s0 = s1 + b1 * x - a1 * out;
            s1 = b2 * x - a2 * out;
            output[i] = bypassed ? x : out;
        }

        s[0] = s0;
        s[1] = s1;

        // As the steps would leave them: a zero of the other sign becomes the target's.
        sm[0].current = b0;
        sm[1].current = b1;
        sm[2].current = b2;
        sm[4].current = a1;
        sm[5].current = a2;
    }
    else if (n == 2)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto b0 = sm[0].step (t[0]), b1 = sm[1].step (t[1]), b2 = sm[2].step (t[2]);
            const auto a1 = sm[4].step (t[3]), a2 = sm[5].step (t[4]);
            const auto x = input[i];
            const auto out = b0 * x + s[0];
            s[0] = s[1] + b1 * x - a1 * out;
            s[1] = b2 * x - a2 * out;
            output[i] = bypassed ? x : out;
        }
    }
    else if (n == 3)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto b0 = sm[0].step (t[0]), b1 = sm[1].step (t[1]);
            const auto b2 = sm[2].step (t[2]), b3 = sm[3].step (t[3]);
            const auto a1 = sm[4].step (t[4]), a2 = sm[5].step (t[5]), a3 = sm[6].step (t[6]);
            const auto x = input[i];
            const auto out = b0 * x + s[0];
            s[0] = s[1] + b1 * x - a1 * out;
            s[1] = s[2] + b2 * x - a2 * out;
            s[2] = b3 * x - a3 * out;
            output[i] = bypassed ? x : out;
        }
    }
    else
    {
        // Higher orders use their targets directly, without gliding.
        const auto* b = t;
        const auto* a = t + n; // a[k] is a_k for k = 1..n
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = input[i];
            const auto out = b[0] * x + s[0];
            for (int k = 0; k < n - 1; ++k)
                s[k] = s[k + 1] + b[k + 1] * x - a[k + 1] * out;
            s[n - 1] = b[n] * x - a[n] * out;
            output[i] = bypassed ? x : out;
        }
    }

    flushState();
}

bool Filter::settled (const double* wanted, std::initializer_list<int> smoothers) const noexcept
{
    // Pairs the listed slots with consecutive targets, so {0, 1, 2, 4, 5} meets t[0] ... t[4], and
    // demands exact equality, which the smoothers' snap makes reachable.
    int next = 0;

    for (const auto index : smoothers)
        if (coefficientSmoothers[(size_t) index].current != wanted[next++])
            return false;

    return true;
}

void Filter::flushState() noexcept
{
    constexpr auto limit = (double) 1.0e-8f;
    // Anything within ±1e-8 of zero, and any NaN since both comparisons fail, becomes exactly 0,
    // across all maxOrder + 1 entries.
    for (int k = 0; k <= maxOrder; ++k)
        if (! (state[k] < -limit || state[k] > limit))
            state[k] = 0.0;
}

} // namespace smacore
