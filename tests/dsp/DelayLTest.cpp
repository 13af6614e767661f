/*
 * Tests stk::DelayL, a delay line that interpolates linearly between samples held in a ring of
 * maxDelay + 1 inputs. The cases cover the impulse and constant responses, clamping with warnings
 * printed to stderr, constructor errors thrown as StkError, NaN delays, growing the maximum, the
 * optional smoothed glide of the delay, the frames form, and clear against forget. The last tests
 * run two lines side by side, one through single ticks and one through process or forget, and
 * require outputs that match bit for bit. The Stk context passed to each line decides whether
 * warnings and errors are printed.
 */
#include <gtest/gtest.h>

#include "dsp/DelayL.h"
#include "support/DelayWarnings.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace
{
// These texts are compared byte for byte with what stderrOf captures while setDelay runs.
const std::string tooBig = "\nDelayL::setDelay: argument too big ... setting to maximum!\n\n";
const std::string belowZero = "\nDelayL::setDelay: argument less than zero ... setting to zero!\n\n";

// Feeds an impulse and returns the first n outputs.
std::vector<double> impulseResponse (stk::DelayL& line, int n)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back (line.tick (i == 0 ? 1.0 : 0.0));
    return out;
}

using testsupport::stderrOf;
} // namespace

TEST (DelayL, FractionalDelayInterpolatesImpulseAndPassesConstant)
{
    stk::Stk ctx;
    stk::DelayL line (ctx, 0.0, 4095);
    // At 2.25 samples the impulse is split between outputs 2 and 3, with weights 0.75 and 0.25.
    line.setDelay (2.25);

    const auto r = impulseResponse (line, 5);
    EXPECT_EQ (r[0], 0.0);
    EXPECT_EQ (r[1], 0.0);
    EXPECT_DOUBLE_EQ (r[2], 0.75);
    EXPECT_DOUBLE_EQ (r[3], 0.25);
    EXPECT_EQ (r[4], 0.0);

    for (int i = 0; i < 10; ++i)
        line.tick (1.0);
    // Once the line is full, a constant passes through unchanged because the two interpolation
    // weights add up to 1.
    EXPECT_DOUBLE_EQ (line.tick (1.0), 1.0);
    EXPECT_DOUBLE_EQ (line.lastFrame[0], 1.0);
}

TEST (DelayL, RangeWarningsClampWithExactTexts)
{
    struct Case
    {
        double request;
        std::string warning;
        double appliedDelay;
    };

    // 4095 is the largest accepted delay. Anything above it clamps to 4095 and prints tooBig, and
    // a negative delay clamps to 0 and prints belowZero.
    const Case cases[] = {
        { 4095.0, "", 4095.0 },
        { 4095.5, tooBig, 4095.0 },
        { 1.0e9, tooBig, 4095.0 },
        { -1.0, belowZero, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        stk::Stk ctx;
        stk::DelayL line (ctx, 10.0, 4095);
        EXPECT_EQ (stderrOf ([&] {
                       line.setDelay (c.request);
                   }),
                   c.warning);
        EXPECT_EQ (line.delay, c.appliedDelay);

        // The impulse comes out exactly after the applied delay.
        const auto r = impulseResponse (line, 4097);
        // The impulse must come out exactly at the applied delay, and a total of 1 shows that
        // nothing leaks into the other outputs; a delay of 0 puts it at index 0.
        const auto at = static_cast<size_t> (c.appliedDelay);
        EXPECT_EQ (r[at], 1.0);
        EXPECT_EQ (std::accumulate (r.begin(), r.end(), 0.0), 1.0);
    }

    // Silenced warnings still clamp.
    stk::Stk quiet;
    // With showWarnings off, nothing is printed, but 500 is still clamped to the maximum of 100.
    quiet.showWarnings = false;
    stk::DelayL line (quiet, 0.0, 100);
    EXPECT_EQ (stderrOf ([&] {
                   line.setDelay (500.0);
               }),
               "");
    EXPECT_EQ (line.delay, 100.0);
}

TEST (DelayL, ConstructorErrorsThrowWithExactTexts)
{
    struct Case
    {
        double delay;
        unsigned long maxDelay;
        const char* message;
    };

    // A NaN delay is rejected with the same message as a negative one, and a delay above maxDelay
    // throws the second message.
    const Case cases[] = {
        { -1.0, 10, "DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!" },
        { 0.0, 0, "DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!" },
        { std::nan (""), 10, "DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!" },
        { 11.0, 10, "DelayL::DelayL: maxDelay must be > than delay argument!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        stk::Stk ctx;
        // Printing is turned off so that only the thrown StkError, with its type and message, is
        // checked.
        ctx.printErrors = false;
        try
        {
            stk::DelayL line (ctx, c.delay, c.maxDelay);
            ADD_FAILURE() << "no error";
        }
        catch (stk::StkError& e)
        {
            EXPECT_EQ (e.getType(), stk::StkError::ArgumentError);
            EXPECT_EQ (e.getMessage(), c.message);
        }
    }
}

TEST (DelayL, NaNDelayNeverReadsOutsideTheRing)
{
    stk::Stk ctx;
    ctx.showWarnings = false;
    stk::DelayL line (ctx, 3.0, 100);

    // setDelay leaves the delay at 3.0 on NaN, while calculateNewDelay clamps it to 0, so the next
    // tick returns its own input of 0.5.
    line.setDelay (std::nan ("")); // ignored
    EXPECT_EQ (line.delay, 3.0);

    line.calculateNewDelay (std::nan ("")); // clamps like a negative delay
    EXPECT_EQ (line.delay, 0.0);
    EXPECT_EQ (line.tick (0.5), 0.5);
}

TEST (DelayL, SetMaximumDelayGrowsEmptyOrKeeps)
{
    stk::Stk ctx;
    stk::DelayL line (ctx, 4.0, 10);
    line.tick (1.0);
    line.tick (0.0);

    // Neither call grows the ring, so it keeps 11 inputs and its contents: the 1.0 written two
    // ticks earlier comes out on the third tick after, four ticks after it went in.
    line.setMaximumDelay (10); // not above the current maximum: the signal survives
    line.setMaximumDelay (3);
    EXPECT_EQ (line.inputs.size, 11u);
    EXPECT_EQ (line.tick (0.0), 0.0);
    EXPECT_EQ (line.tick (0.0), 0.0);
    EXPECT_EQ (line.tick (0.0), 1.0);

    line.tick (1.0);
    // Growing the maximum to 20 gives 21 inputs and empties them, so the 1.0 just written never
    // comes out.
    line.setMaximumDelay (20); // grows and empties the line
    EXPECT_EQ (line.inputs.size, 21u);
    std::vector<double> out;
    for (int i = 0; i < 25; ++i)
        out.push_back (line.tick (0.0));
    EXPECT_EQ (std::accumulate (out.begin(), out.end(), 0.0), 0.0);
}

TEST (DelayL, GlideWaitsForTickAndEndsExactlyOnTarget)
{
    stk::Stk ctx;
    stk::DelayL line (ctx, 0.0, 4095);
    // At 44.1 kHz the smoothing coefficient equals 0.001 rounded to single precision.
    line.enableSmoothing ({ 44100.0, 256, 1 });
    EXPECT_DOUBLE_EQ (line.smoother.coefficient, static_cast<double> (0.001f));

    // With smoothing on, setDelay only sets the target. Each tick moves the delay by the
    // coefficient times the distance left, so the first tick takes 0 to 100 × 0.001 = 0.1.
    line.setDelay (100.0);
    EXPECT_EQ (line.delay, 0.0);

    line.tick (0.0);
    EXPECT_NEAR (line.delay, 100.0 * static_cast<double> (0.001f), 1.0e-12);

    int ticks = 1;
    while (line.delay != 100.0 && ticks < 100000)
    {
        line.tick (0.0);
        ++ticks;
    }
    EXPECT_EQ (line.delay, 100.0);
    EXPECT_EQ (line.alpha, 0.0);
    // ln(1e8) / 0.001 comes to about 18 400 steps, and the test requires more than 10 000.
    EXPECT_GT (ticks, 10000); // about ln(1e8) / 0.001 steps: a glide, not a jump
}

TEST (DelayL, FramesFormMatchesSingleSampleForm)
{
    stk::Stk ctx;
    stk::DelayL a (ctx, 1.5, 50), b (ctx, 1.5, 50);

    // Eight frames on two channels with only channel 1 filled; tick (frames, 1) processes that
    // channel in place and must leave channel 0 at zero.
    stk::StkFrames frames (0.0, 8, 2);
    for (size_t f = 0; f < 8; ++f)
        frames (f, 1) = static_cast<double> (f + 1);

    std::vector<double> expected;
    for (size_t f = 0; f < 8; ++f)
        expected.push_back (b.tick (static_cast<double> (f + 1)));

    a.tick (frames, 1);
    for (size_t f = 0; f < 8; ++f)
    {
        EXPECT_EQ (frames (f, 1), expected[f]);
        EXPECT_EQ (frames (f, 0), 0.0);
    }

    ctx.printErrors = false;
    // Channel 2 does not exist in two-channel frames, so the call throws.
    EXPECT_THROW (a.tick (frames, 2), stk::StkError);
}

TEST (DelayL, ClearEmptiesButKeepsDelay)
{
    stk::Stk ctx;
    stk::DelayL line (ctx, 2.0, 10);
    line.tick (1.0);
    // clear zeroes the stored samples and lastFrame but keeps the delay of 2.
    line.clear();
    EXPECT_EQ (line.delay, 2.0);
    EXPECT_EQ (line.lastFrame[0], 0.0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (line.tick (0.0), 0.0);
}

// forget() sounds exactly like clear(), whether the delay stays, shrinks or grows back over the
// samples written before the call, and until the ring has been written through and beyond.
TEST (DelayL, ForgetSoundsLikeClear)
{
    stk::Stk ctx;
    stk::DelayL forgetting (ctx, 0.0, 999), clearing (ctx, 0.0, 999);
    juce::Random random (3);

    // 1500 ticks pass the 1000-input ring, so every slot holds signal before forget is called.
    for (int i = 0; i < 1500; ++i)
    {
        const auto x = random.nextDouble() - 0.5;
        forgetting.tick (x);
        clearing.tick (x);
    }

    forgetting.forget();
    clearing.clear();
    EXPECT_EQ (forgetting.lastFrame[0], 0.0);

    // A new delay every 500 samples shrinks the line, then grows it back over samples written
    // before the forget; 3000 samples pass through the ring three times.
    const double delays[] = { 10.5, 3.0, 900.25, 999.0, 0.0, 640.75 };
    for (int i = 0; i < 3000; ++i)
    {
        if (i % 500 == 0)
        {
            forgetting.setDelay (delays[i / 500]);
            clearing.setDelay (delays[i / 500]);
        }

        const auto x = random.nextDouble() - 0.5;
        ASSERT_EQ (forgetting.tick (x), clearing.tick (x)) << "sample " << i;
    }
}

// Blocks hold the positions and the glide in locals, and a glide that has arrived reads in step;
// they must sound exactly as single ticks do, gliding or not, while samples from before forget()
// remain, where a glide runs past the ring, and with positions whose rounding depends on the
// write index (a long ring, a delay with many fractional digits).
TEST (DelayL, BlocksMatchSingleTicksBitForBit)
{
    struct Case
    {
        const char* name;
        bool glide;
        double delay;
        bool forget;
        // By default the 1200 preroll ticks fill the 1000-input ring before the delay is set.
        unsigned long ring = 999;
        int preroll = 1200;
    };

    const Case cases[] = {
        { "fixed fractional delay", false, 123.25, false },
        { "gliding", true, 300.7, false },
        { "gliding past the ring", true, 5000.0, false },
        { "gliding after forget", true, 40.5, true },
        { "arrived in a long ring", true, 23456.789012345678, false, 900000, 100000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        stk::Stk ctx;
        ctx.showWarnings = false;
        stk::DelayL ticked (ctx, 10.0, c.ring), blocked (ctx, 10.0, c.ring);
        juce::Random random (9);

        for (auto* line : { &ticked, &blocked })
        {
            if (c.glide)
                line->enableSmoothing ({ 48000.0, 512, 1 });

            for (int i = 0; i < c.preroll; ++i)
                line->tick (std::sin (i * 0.1));

            line->setDelay (c.delay);

            if (c.forget)
                line->forget();
        }

        // The cycle of block sizes mixes single samples, odd lengths and large blocks, so block
        // boundaries land at many positions.
        const int sizes[] = { 1, 64, 7, 512, 100 };
        int done = 0;

        for (int b = 0; done < 40000; ++b)
        {
            const int n = sizes[b % 5];
            std::vector<double> block (static_cast<size_t> (n));
            for (auto& x : block)
                x = random.nextDouble() - 0.5;

            std::vector<double> expected;
            for (const auto x : block)
                expected.push_back (ticked.tick (x));

            blocked.process (block.data(), n);

            for (size_t i = 0; i < block.size(); ++i)
                ASSERT_EQ (block[i], expected[i]) << "sample " << done + static_cast<int> (i);

            done += n;
        }

        // After 40000 samples, the delay, the last output and the smoother's current value must
        // also match the ticked line.
        EXPECT_EQ (blocked.delay, ticked.delay);
        EXPECT_EQ (blocked.lastFrame[0], ticked.lastFrame[0]);
        EXPECT_EQ (blocked.smoother.current, ticked.smoother.current);
    }
}
