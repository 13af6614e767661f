/*
 * Checks MSmoother, a one-pole glide toward a target: prepare turns a stored minimum into a
 * per-step coefficient from the sample rate and block size, and step moves current by that
 * fraction of the remaining distance, landing exactly on the target once it is close enough.
 */
#include <gtest/gtest.h>

#include "dsp/MSmoother.h"

#include <cmath>

namespace
{
juce::dsp::ProcessSpec spec (double rate, juce::uint32 block) { return { rate, block, 1 }; }
} // namespace

TEST (MSmoother, CoefficientFollowsRateBlockAndClampedMinimum)
{
    struct Case
    {
        double rate;
        juce::uint32 block;
        double minimum;
        double expected;
    };

    const double min4 = static_cast<double> (1.0e-4f);
    // At 44.1 kHz and 256 samples the coefficient equals the minimum; otherwise it scales by rate
    // × block / 11289600, so 48000 × 512 / 11289600 ≈ 2.1769 times. The minimum is stored as float
    // and held within [1e-6, 0.1] before scaling, and the result is capped at 1.
    const Case cases[] = {
        { 44100.0, 256, min4, min4 },
        { 48000.0, 512, min4, min4 * 48000.0 * 512.0 / 11289600.0 }, // about 2.1769e-4
        { 44100.0, 256, 0.5, static_cast<double> (0.1f) },           // limited to amount
        { 44100.0, 256, 1.0e-9, static_cast<double> (1.0e-6f) },     // raised to epsilon
        { 44100.0, 1024, 0.1, static_cast<double> (0.1f) * 4.0 },    // tap-pad setting
        { 192000.0, 1 << 20, 0.1, 1.0 },                             // never above 1
        { 44100.0, 0, 0.001, static_cast<double> (0.001f) / 256.0 }, // block 0 counts as 1
        { 0.0, 256, 0.001, static_cast<double> (0.001f) },           // no usable rate
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, " << c.block << ", min " << c.minimum);
        MSmoother s;
        s.prepare (spec (c.rate, c.block), c.minimum);
        EXPECT_DOUBLE_EQ (s.coefficient, c.expected);
    }

    MSmoother s;
    s.prepare (spec (48000.0, 512), min4);
    EXPECT_NEAR (s.coefficient, 2.1769e-4, 1.0e-8);
}

TEST (MSmoother, PrepareWithoutMinimumKeepsStoredOneAndCurrent)
{
    MSmoother s;
    s.current = 0.75;
    s.prepare (spec (88200.0, 256));
    // No minimum given: the stored default, 0.001 as float, is used, and 88200 × 256 / 11289600 =
    // 2 doubles it.
    EXPECT_DOUBLE_EQ (s.coefficient, static_cast<double> (0.001f) * 2.0);
    EXPECT_EQ (s.current, 0.75);
    EXPECT_EQ (s.sampleRate, 88200.0);
}

TEST (MSmoother, GlidesGeometricallyAndSnapsOnTarget)
{
    MSmoother s;
    s.prepare (spec (44100.0, 256), static_cast<double> (1.0e-4f));
    // Overwritten so the ratio check works on the exact double 1e-4, not its float rounding.
    s.coefficient = 1.0e-4;

    EXPECT_DOUBLE_EQ (s.step (1.0), 1.0e-4);
    const double d1 = 1.0 - s.current;
    s.step (1.0);
    // The remaining distance shrinks by 1 − coefficient = 0.9999 each step.
    EXPECT_NEAR ((1.0 - s.current) / d1, 0.9999, 1.0e-12);

    // Within epsilon of the target: one step lands exactly, and stays there.
    s.current = 0.5;
    EXPECT_EQ (s.step (0.5 + 5.0e-7), 0.5 + 5.0e-7);
    EXPECT_EQ (s.step (0.5 + 5.0e-7), 0.5 + 5.0e-7);

    // A long glide ends exactly on its target.
    s.current = 0.0;
    s.prepare (spec (44100.0, 256), 0.01);
    int steps = 0;
    while (s.step (3.0) != 3.0 && steps < 100000)
        ++steps;
    EXPECT_EQ (s.current, 3.0);
    EXPECT_LT (steps, 100000);
}

TEST (MSmoother, RecoversFromNaNTarget)
{
    MSmoother s;
    s.prepare (spec (44100.0, 256), 0.001);
    // After a NaN target the next finite target must come back exactly, so the NaN does not stay
    // in current.
    s.step (std::nan (""));
    EXPECT_EQ (s.step (2.0), 2.0);
}
