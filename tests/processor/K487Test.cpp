/*
 * Tests the K_487 saturation stage: the curve of satClipCascade, and the per-sample render that
 * blends it in by an amount set from a volume. The first test pins the curve on channels 0 and 1.
 * The others check that a volume that was never set, or is neutral, passes samples through
 * exactly, that the amount is clamped to 1, that reset keeps the amount, and that channels above 1
 * are never touched.
 */
#include "processor/K487.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// renderSample rewrites the sample in place, so the helper hands back the changed copy.
double rendered (K_487& stage, double x, int channel = 0)
{
    stage.renderSample (x, channel);
    return x;
}
} // namespace

// The curve is odd-symmetric and flat at 0.6309574 from 1.0 upward, so 3.0 and -3.0 give the same
// values as ±1.0.
TEST (K487Saturation, CurveValuesOnBothChannels)
{
    K_487 stage;
    const struct
    {
        double x, y;
    } cases[] = {
        { 0.0, 0.0 },
        { 0.1, 0.2071783 },
        { 0.25, 0.4519324 },
        { 0.5, 0.6153725 },
        { 1.0, 0.6309574 },
        { 3.0, 0.6309574 },
        { -1.0, -0.6309574 },
        { -3.0, -0.6309574 },
        { -0.25, -0.4519324 },
    };

    for (const auto& c : cases)
        for (int channel : { 0, 1 })
            EXPECT_NEAR (stage.satClipCascade (c.x, channel), c.y, 1e-7) << "x = " << c.x;
}

TEST (K487Saturation, NeverSetOrNeutralVolumePassesExactly)
{
    const double inputs[] = { 0.0, 0.3, -0.77, 1.5, -4.0 };

    K_487 untouched;
    untouched.amount = 1.0f; // the pass-through must not depend on the amount
    for (double x : inputs)
        for (int channel : { 0, 1 })
            EXPECT_EQ (rendered (untouched, x, channel), x);

    // Zero, a tiny value, a negative value and NaN all set the amount to 0, and with amount 0
    // every input comes back bit-exact.
    for (float volume : { 0.0f, 0.0001f, -3.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        K_487 stage;
        stage.setVolume (volume);
        EXPECT_EQ (stage.amount.load(), 0.0f) << "volume " << volume;
        for (double x : inputs)
            for (int channel : { 0, 1 })
                EXPECT_EQ (rendered (stage, x, channel), x) << "volume " << volume;
    }
}

TEST (K487Saturation, BlendsByAmount)
{
    K_487 stage;
    stage.setVolume (0.5f);
    EXPECT_EQ (stage.amount.load(), 0.5f);
    EXPECT_NEAR (rendered (stage, 0.5), 0.7019324, 1e-7);

    // Volume 7 is clamped to an amount of 1.0. At that amount the render equals the curve table:
    // 0.5 gives 0.6153725.
    stage.setVolume (7.0f);
    EXPECT_EQ (stage.amount.load(), 1.0f);
    EXPECT_NEAR (rendered (stage, 0.5), 0.6153725, 1e-7);
    EXPECT_NEAR (rendered (stage, 3.0), 0.6309574, 1e-7);
    EXPECT_NEAR (rendered (stage, -3.0, 1), -0.6309574, 1e-7);

    // Preparing keeps both the amount and the saturating render.
    stage.reset();
    EXPECT_EQ (stage.amount.load(), 1.0f);
    EXPECT_NEAR (rendered (stage, 0.5), 0.6153725, 1e-7);
}

TEST (K487Saturation, ChannelsBeyondTheSecondAreUntouched)
{
    K_487 stage;
    // Even at full volume, channel 2 gets no saturation.
    stage.setVolume (1.0f);
    for (double x : { 0.2, -0.9, 2.0 })
        EXPECT_EQ (rendered (stage, x, 2), x);
}
