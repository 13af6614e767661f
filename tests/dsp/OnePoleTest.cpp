/*
 * Checks the one-pole filters: setCutoff sets coefficient to exp(−2π · fc / rate), where rate is
 * the context's sample rate divided by its divisor, and the high-pass keeps its coefficient and
 * output in float.
 */
#include <gtest/gtest.h>

#include "dsp/OnePole.h"

#include <cmath>

TEST (OnePole, LowPassStepReachesOneMinusOneOverEAtTimeConstant)
{
    stk::Stk ctx;
    OnePoleLP lp (ctx);
    EXPECT_EQ (lp.process (1.0), 0.0); // coefficient 1 holds the state

    lp.setCutoff (2.0);
    // exp(−4π / 44100) is exp(−2π · 2 / 44100), so the context starts at 44100 Hz.
    EXPECT_DOUBLE_EQ (lp.coefficient, std::exp (-4.0 * M_PI / 44100.0));

    int n = 0;
    while (lp.process (1.0) < 1.0 - 1.0 / M_E)
        ++n;
    // A 2 Hz time constant is 1 / (2π · 2) ≈ 0.0796 s, about 3509.6 samples at 44100 Hz, hence
    // 3509 ± 2.
    EXPECT_NEAR (n, 3509, 2);

    // The rate divisor is taken into account.
    ctx.divisor = 2;
    lp.setCutoff (2.0);
    EXPECT_DOUBLE_EQ (lp.coefficient, std::exp (-4.0 * M_PI / 22050.0));
}

TEST (OnePole, HighPassWorksInSinglePrecisionAndBlocksConstant)
{
    stk::Stk ctx;
    ctx.setSampleRate (48000.0);
    OnePoleHP hp (ctx);
    hp.setCutoff (20.0);
    EXPECT_EQ (hp.coefficient, static_cast<float> (std::exp (-2.0 * M_PI * 20.0 / 48000.0)));

    // First sample passes, then the output decays toward 0.
    const double first = hp.process (0.3);
    // In float, 0.3 − (1 − a) · 0.3 is a · 0.3, so the first output sits just below the input.
    EXPECT_EQ (first, static_cast<double> (0.3f - (1.0f - hp.coefficient) * 0.3f));
    double out = first;
    for (int i = 0; i < 48000; ++i)
    {
        const double next = hp.process (0.3);
        EXPECT_LE (next, out);
        out = next;
    }
    EXPECT_NEAR (out, 0.0, 1.0e-4);
    EXPECT_EQ (out, static_cast<double> (static_cast<float> (out)));
}
