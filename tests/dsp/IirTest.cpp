/*
 * Unit tests for stk::Iir. A filter with default coefficients only multiplies by its gain.
 * setCoefficients divides b and the tail of a by a[0], and tick then follows the difference
 * equation. Invalid sets throw an ArgumentError with an exact message and leave the filter as it
 * was, and the frames form filters only the channel it is given.
 */
#include <gtest/gtest.h>

#include "dsp/Iir.h"

#include <vector>

TEST (Iir, PassThroughScalesByGain)
{
    stk::Stk ctx;
    stk::Iir f (ctx);
    f.gain = 0.5;
    EXPECT_EQ (f.tick (3.0), 1.5);
    EXPECT_EQ (f.tick (-2.0), -1.0);
}

TEST (Iir, NormalisesByA0AndFiltersAsDifferenceEquation)
{
    stk::Stk ctx;
    stk::Iir f (ctx);
    std::vector<double> b { 1.0, 0.5 }, a { 2.0, -1.0 };
    f.setCoefficients (b, a);

    EXPECT_EQ (f.b, (std::vector<double> { 0.5, 0.25 }));
    EXPECT_EQ (f.a, (std::vector<double> { 2.0, -0.5 })); // a[0] is kept; the tick ignores it

    // y[n] = 0.5 x[n] + 0.25 x[n-1] + 0.5 y[n-1], for an impulse.
    EXPECT_DOUBLE_EQ (f.tick (1.0), 0.5);
    // Impulse trace: y0 = 0.5·1 = 0.5, then y1 = 0.25·1 + 0.5·0.5 = 0.5, then y2 = 0.25·0 +
    // 0.5·0.5 = 0.25.
    EXPECT_DOUBLE_EQ (f.tick (0.0), 0.5);
    EXPECT_DOUBLE_EQ (f.tick (0.0), 0.25);
    EXPECT_DOUBLE_EQ (f.lastFrame[0], 0.25);

    // Same lengths keep the state; clear() empties it.
    f.setCoefficients (b, a);
    // The stored output 0.25 survives, so the next silent tick gives 0.5 · 0.25 = 0.125.
    EXPECT_DOUBLE_EQ (f.tick (0.0), 0.125);
    f.clear();
    EXPECT_EQ (f.tick (0.0), 0.0);
}

TEST (Iir, RejectsBadSetsWithExactTextsAndStaysUnchanged)
{
    struct Case
    {
        std::vector<double> b, a;
        const char* message;
    };

    const Case cases[] = {
        { {}, { 1.0 }, "Iir::setNumerator: coefficient vector must have size > 0!" },
        { { 1.0, 1.0 }, {}, "Iir::setDenominator: coefficient vector must have size > 0!" },
        { { 1.0, 1.0 }, { 0.0, 1.0 }, "Iir::setDenominator: a[0] coefficient cannot == 0!" },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.message);
        stk::Stk ctx;
        ctx.printErrors = false;
        stk::Iir f (ctx);
        try
        {
            f.setCoefficients (c.b, c.a);
            ADD_FAILURE() << "no error";
        }
        catch (stk::StkError& e)
        {
            EXPECT_EQ (e.getType(), stk::StkError::ArgumentError);
            EXPECT_EQ (e.getMessage(), c.message);
        }
        // Whether or not the set threw, b is still the default {1} and a tick passes 2.0 through
        // unchanged.
        EXPECT_EQ (f.b, std::vector<double> { 1.0 });
        EXPECT_EQ (f.tick (2.0), 2.0);
    }
}

TEST (Iir, FramesFormProcessesOneChannel)
{
    stk::Stk ctx;
    stk::Iir f (ctx);
    std::vector<double> b { 0.5, 0.5 }, a { 1.0 };
    f.setCoefficients (b, a);

    // Three frames by two channels, all 1.0. Filtering channel 0 gives 0.5·1 + 0.5·0 = 0.5, then
    // 0.5 + 0.5 = 1.0, while channel 1 keeps its 1.0.
    stk::StkFrames frames (1.0, 3, 2);
    f.tick (frames, 0);
    EXPECT_EQ (frames (0, 0), 0.5);
    EXPECT_EQ (frames (1, 0), 1.0);
    EXPECT_EQ (frames (2, 1), 1.0);
}
