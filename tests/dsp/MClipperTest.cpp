/*
 * Tests for MClipper on a two-channel juce buffer. With the soft knee the positive side bends into
 * the ceiling of 1.0 while the negative side clamps hard; without it both sides clamp. Output gain
 * applies after the clamp, a ceiling at or below -100 dB outputs silence, a zero-width knee gives
 * plain values, and empty buffers pass untouched.
 */
#include <gtest/gtest.h>

#include "dsp/MClipper.h"

#include <vector>

namespace
{
// Runs the values through the clipper on two channels (the second holds them in reverse
// order) and returns the first channel.
std::vector<double> clip (MClipper& c, const std::vector<double>& in)
{
    const int n = (int) in.size();
    juce::AudioBuffer<double> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        b.setSample (0, i, in[(size_t) i]);
        // Channel 1 gets the values backwards, so an output that depended on sample order or on
        // the channel would show as a mismatch.
        b.setSample (1, n - 1 - i, in[(size_t) i]);
    }

    c.process (b);

    std::vector<double> out ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        out[(size_t) i] = b.getSample (0, i);
        EXPECT_EQ (b.getSample (1, n - 1 - i), out[(size_t) i]) << "channels differ at " << in[(size_t) i];
    }
    return out;
}

MClipper prepared()
{
    MClipper c;
    c.prepare ({ 44100.0, 512, 2 });
    return c;
}
} // namespace

TEST (MClipper, SoftKneeOnThePositiveSideOnly)
{
    struct Case
    {
        double in, out;
    };
    // Up to 0.944 the input passes, 0.95 to 1.05 lie in the knee and come out below the input, and
    // from 1.06 the output is the ceiling 1.0. Negatives are only clamped at -1.
    const Case cases[] = {
        { 0.9, 0.9 },
        { 0.944, 0.944 },
        { 0.95, 0.94968 },
        { 1.0, 0.98520 },
        { 1.05, 0.99964 },
        { 1.06, 1.0 },
        { 1.2, 1.0 },
        { -0.95, -0.95 },
        { -1.0, -1.0 },
        { -1.05, -1.0 },
        { -2.0, -1.0 },
        { 0.0, 0.0 },
    };

    auto c = prepared();
    std::vector<double> in;
    for (const auto& tc : cases)
        in.push_back (tc.in);

    const auto out = clip (c, in);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR (out[i], cases[i].out, 1e-5) << "input " << cases[i].in;
}

TEST (MClipper, HardClampWithoutKneeThenOutputGain)
{
    auto c = prepared();
    c.softKnee = false;
    EXPECT_EQ (clip (c, { 0.95, 1.0, 1.05, -1.05, -0.5 }), (std::vector<double> { 0.95, 1.0, 1.0, -1.0, -0.5 }));

    // 20·log10(0.5) ≈ -6.02 dB halves the output: 3.0 clamps to 1.0 and becomes 0.5, and -0.4
    // becomes -0.2.
    c.outputGainDb = 20.0 * std::log10 (0.5);
    const auto out = clip (c, { 3.0, -0.4 });
    EXPECT_NEAR (out[0], 0.5, 1e-12);
    EXPECT_NEAR (out[1], -0.2, 1e-12);
}

TEST (MClipper, CeilingAtOrBelowMinus100DbSilences)
{
    for (double threshold : { -100.0, -140.0 })
        for (bool soft : { true, false })
        {
            auto c = prepared();
            c.thresholdDb = threshold;
            c.softKnee = soft;
            for (double v : clip (c, { 1.0, -1.0, 1e-6, -1e-6, 0.3 }))
                EXPECT_EQ (v, 0.0) << threshold << " soft " << soft;
        }
}

TEST (MClipper, ZeroWidthKneeAtTheCeilingIsNotNaN)
{
    auto c = prepared();
    // With no knee width, 1.0 sits exactly on the ceiling, 0.5 passes and 2.0 clamps to 1.0.
    c.kneeDb = 0.0;
    EXPECT_EQ (clip (c, { 1.0, 0.5, 2.0 }), (std::vector<double> { 1.0, 0.5, 1.0 }));
}

TEST (MClipper, EmptyBuffersAreLeftAlone)
{
    auto c = prepared();
    juce::AudioBuffer<double> noSamples (2, 0), noChannels (0, 16);
    c.process (noSamples);
    c.process (noChannels);
    EXPECT_EQ (noSamples.getNumChannels(), 2);
    EXPECT_EQ (noChannels.getNumSamples(), 16);
}
