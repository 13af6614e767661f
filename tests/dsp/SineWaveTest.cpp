/*
 * Tests for a sine oscillator that reads one static table shared by all its instances, with linear
 * interpolation between entries. Each tick returns the value at `time` and then advances `time` by
 * `rate` table steps, wrapping in both directions. A non-finite phase ticks 0. Each oscillator
 * keeps its frequency when the context's sample rate changes, unless the context ignores the
 * change, and it leaves the context's alert list when it is destroyed.
 */
#include <gtest/gtest.h>

#include "dsp/SineWave.h"

#include <cmath>
#include <limits>

TEST (SineWave, TableHoldsSharedSineWithGuardPoint)
{
    stk::Stk ctx;
    stk::SineWave osc (ctx);
    const auto& t = stk::SineWave::table_;
    // 2048 steps make one cycle, plus a guard entry so that interpolating from the last step can
    // still read index + 1.
    ASSERT_EQ (t.nFrames, 2049u);
    EXPECT_EQ (t[0], 0.0);
    EXPECT_EQ (t[512], std::sin (6.28318530717958 * 512 / 2048));
    // The guard entry holds the sine computed at one full turn, which is a tiny negative value
    // rather than exactly zero.
    EXPECT_NEAR (t[2048], -6.462178297730347e-15, 1.0e-25);
}

TEST (SineWave, QuarterTableStepsAndWrapsBothWays)
{
    stk::Stk ctx;
    stk::SineWave osc (ctx);
    // A rate of 512 is a quarter of 2048 steps, so the ticks read 0, 1, 0 and -1, and then time
    // 2048 wraps back to 0.
    osc.rate = 512.0;
    EXPECT_EQ (osc.tick(), 0.0);
    EXPECT_NEAR (osc.tick(), 1.0, 1.0e-12);
    EXPECT_NEAR (osc.tick(), 0.0, 1.0e-12);
    EXPECT_NEAR (osc.tick(), -1.0, 1.0e-12);
    EXPECT_NEAR (osc.tick(), 0.0, 1.0e-12); // wrapped
    EXPECT_NEAR (osc.lastFrame[0], 0.0, 1.0e-12);

    // Backwards, and interpolating: a quarter-table below zero is -1.
    osc.time = 0.0;
    osc.rate = -512.0;
    // This tick returns 0 and moves time to -512, which wraps to 1536, three quarters of the way
    // round, where the table holds -1.
    osc.tick();
    EXPECT_NEAR (osc.tick(), -1.0, 1.0e-12);
    // Halfway between two entries, the result is the mean of t[256] and t[257].
    osc.time = 256.5;
    const auto& t = stk::SineWave::table_;
    EXPECT_DOUBLE_EQ (osc.tick(), t[256] + 0.5 * (t[257] - t[256]));
}

TEST (SineWave, NonFinitePhaseOrRateDoesNotHang)
{
    stk::Stk ctx;
    stk::SineWave osc (ctx);

    for (double bad : { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan ("") })
    {
        osc.time = bad;
        EXPECT_EQ (osc.tick(), 0.0);
        osc.time = 0.0;
        osc.rate = bad;
        osc.tick();
        EXPECT_TRUE (std::isfinite (osc.tick()));
        osc.rate = 1.0;
    }

    // Taken literally, this time would need on the order of 1e296 wraps of 2048.
    osc.time = 1.0e300; // finite but far beyond any loop of 2048 steps
    EXPECT_TRUE (std::isfinite (osc.tick()));
}

TEST (SineWave, KeepsFrequencyAcrossRateChangeAndUnregisters)
{
    stk::Stk ctx;
    auto* first = new stk::SineWave (ctx);
    stk::SineWave second (ctx), third (ctx);
    ASSERT_EQ (ctx.alertList.size(), 3u);

    // The rate is in table steps per sample, so 2048 / 44100 is one cycle a second at 44100 Hz.
    second.rate = 1.0 * 2048 / 44100.0; // 1 Hz
    // Rescaling the rate by 44100 / 48000 keeps 1 Hz at the new rate.
    ctx.setSampleRate (48000.0);
    EXPECT_DOUBLE_EQ (second.rate * 48000.0 / 2048, 1.0);

    ctx.ignoreSampleRateChange = true;
    ctx.setSampleRate (96000.0);
    EXPECT_DOUBLE_EQ (second.rate * 48000.0 / 2048, 1.0);

    // Removal keeps the remaining clients in their order.
    delete first;
    EXPECT_EQ (ctx.alertList, (std::vector<stk::DSPClient*> { &second, &third }));
}
