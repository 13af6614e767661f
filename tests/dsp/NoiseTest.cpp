/*
 * Checks stk::Noise: values uniform in [−1, 1), the same sequence for the same seed, a different
 * one for another seed, and clock seeding when the seed is 0.
 */
#include <gtest/gtest.h>

#include "dsp/Noise.h"

#include <vector>

TEST (Noise, UniformInRangeAndRepeatableWhenSeeded)
{
    stk::Stk ctx;
    stk::Noise a (ctx, 1234), b (ctx, 1234), c (ctx, 99);

    double sum = 0.0, sumSquares = 0.0;
    bool differs = false;
    const int n = 100000;

    for (int i = 0; i < n; ++i)
    {
        const double x = a.tick();
        ASSERT_GE (x, -1.0);
        ASSERT_LT (x, 1.0);
        EXPECT_EQ (b.tick(), x);
        differs = differs || c.tick() != x;
        sum += x;
        sumSquares += x * x;
    }

    EXPECT_TRUE (differs);
    // Over 100000 draws the mean must lie within 0.01 of 0.
    EXPECT_NEAR (sum / n, 0.0, 0.01);
    EXPECT_NEAR (sumSquares / n, 1.0 / 3.0, 0.01); // variance of U(-1, 1)
}

TEST (Noise, ClockSeededInstancesDiffer)
{
    stk::Stk ctx;
    stk::Noise a (ctx, 0), b (ctx, 0);
    EXPECT_NE (a.tick(), b.tick());

    stk::StkFrames frames (0.0, 4, 1);
    a.tick (frames, 0);
    // The frame version fills every frame and leaves the last value in lastFrame.
    EXPECT_EQ (frames (3, 0), a.lastFrame[0]);
}
