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
        double* in = inputs.data;
        double* out = outputs.data;

        out[0] = 0.0;
        in[0] = gain * input;

        for (size_t i = b.size() - 1; i > 0; --i)
        {
            out[0] += b[i] * in[i];
            in[i] = in[i - 1];
        }

        out[0] += b[0] * in[0];

        for (size_t i = a.size() - 1; i > 0; --i)
        {
            out[0] -= a[i] * out[i];
            out[i] = out[i - 1];
        }

        lastFrame[0] = out[0];
        return out[0];
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel) override;
};

} // namespace stk
