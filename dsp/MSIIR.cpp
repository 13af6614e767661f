/*
 * Turns each channel's frequency, Q and gain, each scaled by one plus its modulation, into six
 * biquad values and assigns them to that channel's smacore::Filter, which glides toward them while
 * process runs it in place. prepare sizes the filters, computes targets, then prepares them again;
 * every recomputation goes through the single-writer runner.
 */
#include "dsp/MSIIR.h"

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Returns false at the first NaN or infinity.
bool allFinite (const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (v[i]))
            return false;
    return true;
}
} // namespace

MSIIR::MSIIR (FilterType filterType) : type (filterType) {}

void MSIIR::prepare (juce::dsp::ProcessSpec newSpec)
{
    spec = newSpec;

    for (auto& f : channelFilters)
        f.prepare (spec);

    updateCoefficients();

    // Pick up the order of the new targets and start from a clear state.
    for (auto& f : channelFilters)
        f.prepare (spec);
}

void MSIIR::updateCoefficients()
{
    // The targets' sequence lock takes one writer at a time.
    coefficientUpdate.run ([this] {
        computeCoefficients();
    });
}

void MSIIR::computeCoefficients()
{
    const auto sampleRate = spec.sampleRate;
    // At 44100 Hz this is about 20992 Hz; the negated test below also sends a NaN frequency to it.
    const auto limit = (float) (0.476 * sampleRate);

    for (int c = 0; c < 2; ++c)
    {
        // A modulation of 0.5 takes 1000 Hz to 1500 Hz, and -1 takes it to 0.
        auto f = frequency[c].load (std::memory_order_relaxed) * (1.0f + frequencyMod[c].load (std::memory_order_relaxed));
        if (! (f < limit))
            f = limit;

        const double Q = q[c].load (std::memory_order_relaxed) * (1.0f + qMod[c].load (std::memory_order_relaxed));
        const auto G = gain[c].load (std::memory_order_relaxed) * (1.0f + gainMod[c].load (std::memory_order_relaxed));
        const auto root = std::sqrt ((double) G);
        // A negative or NaN gain gives a NaN root, which this maps to an amplitude of 0.
        const double A = root > 0.0 ? root : 0.0;

        // Below 2 Hz the peak and shelf designs use the angle of 2 Hz; low-, high- and band-pass
        // ignore w and use f itself.
        const double w = f < 2.0f ? 4.0 * pi / sampleRate : 2.0 * pi * (double) f / sampleRate;
        double v[6];

        switch (type)
        {
            case lowPass:
            {
                // At 0 Hz n is infinite and c1 zero, so v[4] is NaN and the finite check below
                // keeps the previous set.
                const auto n = 1.0 / std::tan (pi * (double) f / sampleRate);
                const auto c1 = 1.0 / (1.0 + n / Q + n * n);
                // v holds b0, b1, b2, a0, a1, a2; c1 already scales a0 to 1.
                v[0] = c1;
                v[1] = 2.0 * c1;
                v[2] = c1;
                v[3] = 1.0;
                v[4] = 2.0 * c1 * (1.0 - n * n);
                v[5] = c1 * (1.0 - n / Q + n * n);
                break;
            }
            case highPass:
            {
                const auto n = std::tan (pi * (double) f / sampleRate);
                const auto c1 = 1.0 / (1.0 + n / Q + n * n);
                v[0] = c1;
                v[1] = -2.0 * c1;
                v[2] = c1;
                v[3] = 1.0;
                v[4] = 2.0 * c1 * (n * n - 1.0);
                v[5] = c1 * (1.0 - n / Q + n * n);
                break;
            }
            case peak:
            {
                // Not normalised: a0 is 1 + alpha / A, infinite when A is 0, which the finite
                // check rejects.
                const auto alpha = std::sin (w) / (2.0 * Q);
                const auto c2 = -2.0 * std::cos (w);
                v[0] = 1.0 + alpha * A;
                v[1] = c2;
                v[2] = 1.0 - alpha * A;
                v[3] = 1.0 + alpha / A;
                v[4] = c2;
                v[5] = 1.0 - alpha / A;
                break;
            }
            case bandPass:
            {
                const auto n = 1.0 / std::tan (pi * (double) f / sampleRate);
                const auto c1 = 1.0 / (1.0 + n / Q + n * n);
                v[0] = c1 * n / Q;
                v[1] = 0.0;
                v[2] = -c1 * n / Q;
                v[3] = 1.0;
                v[4] = 2.0 * c1 * (1.0 - n * n);
                v[5] = c1 * (1.0 - n / Q + n * n);
                break;
            }
            case lowShelf:
            case highShelf:
            {
                const auto beta = std::sin (w) * std::sqrt (A) / Q;
                const auto p = A + 1.0, m = A - 1.0, k = std::cos (w);
                if (type == lowShelf)
                {
                    v[0] = A * (p - m * k + beta);
                    v[1] = 2.0 * A * (m - p * k);
                    v[2] = A * (p - m * k - beta);
                    v[3] = p + m * k + beta;
                    v[4] = -2.0 * (m + p * k);
                    v[5] = p + m * k - beta;
                }
                else
                {
                    v[0] = A * (p + m * k + beta);
                    v[1] = -2.0 * A * (m + p * k);
                    v[2] = A * (p + m * k - beta);
                    v[3] = p - m * k + beta;
                    v[4] = 2.0 * (m - p * k);
                    v[5] = p - m * k - beta;
                }
                break;
            }
            case none2:
            case none6:
            default:
                // Returning skips both channels, so these types keep whatever targets the filters
                // already had.
                return;
        }

        // Settings that give no usable filter (a Q or rate of 0, say) keep the previous one
        // rather than filling the running coefficients with NaN.
        if (allFinite (v, 6))
            channelFilters[c].coefficients.assignImpl<6> (v);
    }
}

void MSIIR::process (juce::AudioBuffer<double>& buffer)
{
    // Fetching write pointers also marks the buffer as not cleared, even when bypass returns next.
    auto* const* channels = buffer.getArrayOfWritePointers();

    if (bypass.load (std::memory_order_relaxed) || buffer.getNumChannels() == 0)
        return;

    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
    {
        auto& f = channelFilters[c];
        // Skipping the filter leaves its state and glides frozen until the flag clears.
        if (f.bypass.load (std::memory_order_relaxed))
            continue;

        f.process (channels[c], numSamples);
    }
}
