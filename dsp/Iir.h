#pragma once

#include "dsp/Stk.h"

#include <vector>

namespace stk
{

// Direct-form filter of any order: y[n] = sum b[i] x[n-i] - sum a[i] y[n-i] (i >= 1), with the
// coefficients normalised by a[0]. Built as a pass-through (b = a = {1}).
class Iir : public Filter
{
public:
    explicit Iir (Stk& ctx);

    // Validates both sets before changing anything, so a rejected set leaves the filter as it was.
    // A set of a new length resets that side's state; one of the same length keeps it.
    void setCoefficients (std::vector<double>& bCoefficients, std::vector<double>& aCoefficients, bool clearState = false);

    double tick (double input) noexcept
    {
        const double y = step (b.data(), b.size(), a.data(), a.size(), inputs.data, outputs.data, gain, input);
        lastFrame[0] = y;
        return y;
    }

    // One sample through coefficients bs (numB) and as (numA) with the histories in and out. Owners
    // that hold a filter's coefficients and state in locals run it through here too; with constant
    // sizes the loops unroll.
    static double step (const double* bs, size_t numB, const double* as, size_t numA, double* in, double* out,
                        double inputGain, double input) noexcept
    {
        // Summed in a local: written through out[0], every step would wait for a store and a
        // reload, since the history arrays might alias it. Same operations in the same order.
        double y = 0.0;
        in[0] = inputGain * input;

        for (size_t i = numB - 1; i > 0; --i)
        {
            y += bs[i] * in[i];
            in[i] = in[i - 1];
        }

        y += bs[0] * in[0];

        return feedBack (as, numA, out, y);
    }

    // The rest of a step from its feed-forward sum `y`: the feedback terms, shifting the output
    // history. Split out so that callers forming the feed-forward sums ahead can share it.
    static double feedBack (const double* as, size_t numA, double* out, double y) noexcept
    {
        for (size_t i = numA - 1; i > 1; --i)
        {
            y -= as[i] * out[i];
            out[i] = out[i - 1];
        }

        if (numA > 1)
        {
            y -= as[1] * out[1];
            out[1] = y;
        }

        out[0] = y;
        return y;
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel) override;
};

} // namespace stk
