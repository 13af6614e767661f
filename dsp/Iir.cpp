/*
 * Sets up a direct-form IIR filter: the coefficients are stored, the state is sized to match them,
 * and they are divided through by a[0]; the frame tick runs the single-sample tick over one
 * channel.
 */
#include "dsp/Iir.h"

namespace stk
{

// Starts as the identity filter, with one coefficient of 1 on each side and one sample of state
// each.
Iir::Iir (Stk& ctx) : Filter (ctx)
{
    b.assign (1, 1.0);
    a.assign (1, 1.0);
    inputs.resize (1, 1, 0.0);
    outputs.resize (1, 1, 0.0);
}

void Iir::setCoefficients (std::vector<double>& bCoefficients, std::vector<double>& aCoefficients, bool clearState)
{
    if (bCoefficients.empty())
        context->handleError ("Iir::setNumerator: coefficient vector must have size > 0!", StkError::ArgumentError);

    if (aCoefficients.empty())
        context->handleError ("Iir::setDenominator: coefficient vector must have size > 0!", StkError::ArgumentError);

    if (aCoefficients[0] == 0.0)
        context->handleError ("Iir::setDenominator: a[0] coefficient cannot == 0!", StkError::ArgumentError);

    // The state is resized only when the coefficient count changes; with an equal count the values
    // are copied in place.
    if (bCoefficients.size() != b.size())
    {
        b = bCoefficients;
        inputs.resize (b.size(), 1, 0.0);
    }
    else
    {
        std::copy (bCoefficients.begin(), bCoefficients.end(), b.begin());
    }

    if (aCoefficients.size() != a.size())
    {
        a = aCoefficients;
        outputs.resize (a.size(), 1, 0.0);
    }
    else
    {
        std::copy (aCoefficients.begin(), aCoefficients.end(), a.begin());
    }

    if (clearState)
        clear();

    // This runs on the stored copies, so the caller's vectors stay as given: a = {2, 1} and b =
    // {4} give b = {2} and a[1] = 0.5.
    if (a[0] != 1.0)
    {
        for (auto& coefficient : b)
            coefficient /= a[0];

        for (size_t i = 1; i < a.size(); ++i)
            a[i] /= a[0];
    }
}

StkFrames& Iir::tick (StkFrames& frames, unsigned int channel)
{
    return tickFrames (frames, channel, "Iir::tick(): channel and StkFrames arguments are incompatible!",
                       [this] (double x) {
                           return tick (x);
                       });
}

} // namespace stk
