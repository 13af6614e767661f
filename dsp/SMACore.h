#pragma once

#include "dsp/MSmoother.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>

namespace smacore
{

// Normalised filter coefficients b0..bN, a1..aN (a0 divided out), shared between the thread
// that computes them and the audio thread. The storage is fixed, so an assignment never
// reallocates, and readers take a snapshot that is either a complete set or nothing.
class Coefficients
{
public:
    static constexpr int capacity = 16;

    // A first-order pass-through: b0 = 1, b1 = 0, a1 = 0.
    Coefficients();

    // Raw values b0..bN, a0..aN; they are divided by a0 (or zeroed when a0 is exactly 0).
    template <int NumValues>
    void assignImpl (const double* raw)
    {
        static_assert (NumValues >= 4 && NumValues % 2 == 0 && NumValues - 1 <= capacity,
                       "needs b0..bN and a0..aN");
        constexpr int order = NumValues / 2 - 1;
        const auto a0 = raw[order + 1];
        const auto r = a0 == 0.0 ? 0.0 : 1.0 / a0;

        double normalised[static_cast<size_t> (NumValues - 1)];
        for (int i = 0; i <= order; ++i)
            normalised[i] = raw[i] * r;
        for (int i = 1; i <= order; ++i)
            normalised[order + i] = raw[order + 1 + i] * r;

        publish (normalised, NumValues - 1);
    }

    // Audio thread: copies a consistent set into dest (room for `capacity`) and returns its
    // count, or 0 while an assignment is under way.
    int tryRead (double* dest) const noexcept;

    int size() const noexcept { return count.load (std::memory_order_relaxed); }
    int getOrder() const noexcept { return (size() - 1) / 2; }

private:
    void publish (const double* normalised, int numValues) noexcept;

    std::array<std::atomic<double>, capacity> values {};
    std::atomic<int> count { 0 };
    std::atomic<uint32_t> sequence { 0 };
};

// One channel of a transposed direct-form-II IIR filter whose coefficients glide toward their
// targets sample by sample.
class Filter
{
public:
    static constexpr int maxOrder = (Coefficients::capacity - 1) / 2;

    Filter();

    // Restarts the running coefficients at the pass-through and clears the state.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Filters in place with the latest complete set of target coefficients.
    void process (double* data, int numSamples) noexcept;

    // `targets` holds `numTargets` values, b0..bN, a1..aN. Input and output may alias.
    void processInternal (const double* input, double* output, int numSamples,
                          const double* targets, int numTargets) noexcept;

    // Tiny values and NaN in the state become 0.
    void flushState() noexcept;

    Coefficients coefficients;
    // The state has room for the largest order the coefficients can hold, so a change of
    // order only clears it and never reallocates.
    juce::HeapBlock<double> state;
    uint64_t order = 1;
    std::atomic<bool> bypass { false };
    MSmoother coefficientSmoothers[7];

private:
    void resetOrder (int newOrder) noexcept;

    // Whether each of the smoothers has arrived at its target, in the order given.
    bool settled (const double* wanted, std::initializer_list<int> smoothers) const noexcept;

    double targets[Coefficients::capacity] {};
    int numTargets = 0;
};

} // namespace smacore
