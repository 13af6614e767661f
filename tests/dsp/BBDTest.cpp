#include <gtest/gtest.h>

#include "dsp/BBD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// A core prepared the way the processor prepares it: wet output only, texture and noise off, no
// modulation and no feedback unless a test asks for them. Controls that glide are set before the
// preparation so that their smoothers start on them.
struct BbdRig
{
    explicit BbdRig (double rate, double delaySeconds = 0.1, double regen = 0.0)
    {
        ctx.setSampleRate (rate);
        core = std::make_unique<stk::BBDelay> (ctx);
        core->delayTime = delaySeconds;
        core->regen = regen;
        core->amount = 0.0;
        core->noiseOn = 0.0;
        core->modDepth = 0.0;
        core->prepareBBD ({ rate, 256, 2 });
        core->mix = 1.0;
    }

    std::vector<double> run (size_t n, double impulseAt = -1.0)
    {
        std::vector<double> out (n);
        for (size_t i = 0; i < n; ++i)
            out[i] = core->tick (static_cast<double> (i) == impulseAt ? 1.0 : 0.0);
        return out;
    }

    // Lets the 2 Hz glide of the delay time settle on its target.
    void settle (double seconds = 3.0) { run (static_cast<size_t> (seconds * ctx.sampleRate.load())); }

    stk::Stk ctx;
    std::unique_ptr<stk::BBDelay> core;
};

double energy (const std::vector<double>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        e += x[i] * x[i];
    return e;
}
} // namespace

TEST (BBDClip, SoftCurveInsideAndLimitsOutside)
{
    struct Case
    {
        float x, amount, expected;
    };
    const Case cases[] {
        { 2.0f, 1.0f, 1.0f - 0.125f - 1.0f / 18.0f },
        { 1.0f, 1.0f, 1.0f - 0.125f - 1.0f / 18.0f + 0.125f }, // just inside: offset by A from the outer branch
        { -2.0f, 1.0f, -1.0f - 0.125f + 1.0f / 18.0f },
        { 0.0f, 1.0f, 0.125f },
        { 0.5f, 0.0f, 0.5f },
        { 3.0f, 0.0f, 1.0f },
        { -3.0f, 0.0f, -1.0f },
        { 0.5f, 0.5f, 0.5f - 0.0625f * 0.25f - (0.5f / 18.0f) * 0.125f + 0.0625f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (IBlock::bbdClip (c.x, c.amount), c.expected, 1.0e-6f) << "x " << c.x << " amount " << c.amount;
}

TEST (BBDelay, SettledDelayFollowsTimeAndRateWithinBounds)
{
    struct Case
    {
        double seconds, rate, samples;
    };
    const Case cases[] {
        { 0.5, 48000.0, 24000.0 },
        { 0.25, 44100.0, 11025.0 },
        { 30.0, 44100.0, 18.0 * 44100.0 }, // asks above 18 s give 18 s
        { 30.0, 96000.0, 18.0 * 96000.0 },
        { 0.0, 48000.0, 48.0 }, // asks below 1 ms give 1 ms
        { 0.0, 500.0, 1.0 },    // ... and never less than one sample
    };

    for (const auto& c : cases)
    {
        BbdRig rig (c.rate, c.seconds);
        rig.settle();
        // The shortest time is 0.001 in single precision.
        EXPECT_NEAR (rig.core->mainLine.delay, c.samples, 1.0e-5) << c.seconds << " s at " << c.rate;
        EXPECT_EQ (rig.core->feedbackLine.delay, rig.core->mainLine.delay);
        EXPECT_GE (rig.core->delaySeconds, 0.001);
        EXPECT_LE (rig.core->delaySeconds, 18.0);
    }
}

TEST (BBDelay, FullDepthSweepsToSevenTenthsAboveLimitedByTheLine)
{
    struct Case
    {
        double seconds, peak;
    };
    const Case cases[] {
        { 0.5, 1.7 * 0.5 * 44100.0 },
        { 15.0, 18.0 * 44100.0 },
    };

    for (const auto& c : cases)
    {
        BbdRig rig (44100.0, c.seconds);
        rig.core->modDepth = 1.0;
        rig.core->lfoRate = 1.0;
        rig.core->setLfoIncrement (1.0 * 2048.0 / 44100.0);
        rig.settle (4.0); // the depth glides in too

        double highest = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            rig.core->tick (0.0);
            highest = std::max (highest, rig.core->mainLine.delay);
        }

        EXPECT_NEAR (highest, c.peak, c.peak * 1.0e-5) << c.seconds << " s";
    }
}

TEST (BBDelay, LfoIncrementSetsTheModulationRate)
{
    for (const double hz : { 2.0, 5.0 })
    {
        BbdRig rig (48000.0, 0.2);
        rig.core->modDepth = 0.5;
        rig.core->setLfoIncrement (hz * 2048.0 / 48000.0);
        rig.settle (4.0);

        // Count the sweep's crossings of the centre over one second.
        const double centre = 0.2 * 48000.0;
        int crossings = 0;
        bool above = rig.core->mainLine.delay > centre;
        for (int i = 0; i < 48000; ++i)
        {
            rig.core->tick (0.0);
            const bool nowAbove = rig.core->mainLine.delay > centre;
            crossings += nowAbove != above ? 1 : 0;
            above = nowAbove;
        }

        EXPECT_NEAR (crossings, 2.0 * hz, 1.0) << hz << " Hz";
    }
}

TEST (BBDelay, EchoesWithAndWithoutRegenerationAndPingPong)
{
    // 0.1 s at 48 kHz: echoes are expected at multiples of 4800 samples.
    constexpr size_t d = 4800;

    struct Case
    {
        double regen;
        bool pingPong;
        bool secondWindow;
        bool thirdWindow;
    };
    const Case cases[] {
        { 0.0, false, false, false }, // a single echo
        { 0.0, true, false, false },  // ping-pong without feedback changes nothing
        { 0.25, false, true, true },  // repeats at every delay time
        { 0.25, true, false, true },  // repeats pass both lines: 3 d after the input
    };

    for (const auto& c : cases)
    {
        BbdRig rig (48000.0, 0.1, c.regen);
        rig.core->pingPongFeedback = c.pingPong;
        rig.settle();

        const auto out = rig.run (4 * d, 0.0);
        const double first = energy (out, d, 2 * d);
        const std::string label = "regen " + std::to_string (c.regen) + (c.pingPong ? " ping-pong" : "");

        EXPECT_EQ (energy (out, 0, d), 0.0) << label;
        EXPECT_GT (first, 1.0e-3) << label;
        EXPECT_EQ (energy (out, 2 * d, 3 * d) > first * 1.0e-6, c.secondWindow) << label;
        EXPECT_EQ (energy (out, 3 * d, 4 * d) > first * 1.0e-6, c.thirdWindow) << label;
    }
}

TEST (BBDelay, TypeSwitchLoadsOtherSetBetweenTicksClearingStatesInPlace)
{
    BbdRig rig (44100.0, 0.01);
    auto& core = *rig.core;

    for (int i = 0; i < 2000; ++i)
        core.tick (std::sin (i * 0.05));

    stk::Iir* filters[] { &core.antiAliasFilter, &core.reconstructionFilter, &core.postFilter };
    std::vector<const double*> storage;
    for (auto* f : filters)
        storage.insert (storage.end(), { f->inputs.data, f->outputs.data, f->b.data(), f->a.data() });

    core.bbdType = 1;
    core.setBBDFilters();

    // Requested only: the audio thread applies it before its next tick.
    EXPECT_DOUBLE_EQ (core.antiAliasFilter.b[0], 2.808162654240159e-05);

    core.tick (0.0);

    EXPECT_DOUBLE_EQ (core.antiAliasFilter.b[0], 0.00011524637375259772);
    EXPECT_DOUBLE_EQ (core.reconstructionFilter.a[1], -1.6448489427566528);
    EXPECT_DOUBLE_EQ (core.postFilter.b[1], 0.44038939476013184);

    // The anti-aliasing filter saw only silence since the switch; the others one sample.
    for (size_t i = 0; i < core.antiAliasFilter.inputs.size; ++i)
        EXPECT_EQ (core.antiAliasFilter.inputs[i], 0.0);
    for (auto* f : filters)
    {
        for (size_t i = 2; i < f->inputs.size; ++i)
            EXPECT_EQ (f->inputs[i], 0.0);
        for (size_t i = 2; i < f->outputs.size; ++i)
            EXPECT_EQ (f->outputs[i], 0.0);
    }

    std::vector<const double*> after;
    for (auto* f : filters)
        after.insert (after.end(), { f->inputs.data, f->outputs.data, f->b.data(), f->a.data() });
    EXPECT_EQ (after, storage);

    // And back.
    core.bbdType = 0;
    core.setBBDFilters();
    core.tick (0.0);
    EXPECT_DOUBLE_EQ (core.antiAliasFilter.b[0], 2.808162654240159e-05);
}

TEST (BBDelay, PreparationEmptiesTheLinesAndHigherRatesGrowThem)
{
    BbdRig rig (44100.0, 0.01);
    auto& core = *rig.core;
    EXPECT_EQ (core.mainLine.inputs.size, 18u * 44100u + 2u);

    core.pingPongFeedback = true;
    core.regen = 0.25;
    for (int i = 0; i < 4000; ++i)
        core.tick (0.5);

    auto sumOf = [] (const stk::DelayL& line) {
        double s = 0.0;
        for (size_t i = 0; i < line.inputs.size; ++i)
            s += std::abs (line.inputs[i]);
        return s;
    };
    ASSERT_GT (sumOf (core.mainLine), 0.0);
    ASSERT_GT (sumOf (core.feedbackLine), 0.0);

    rig.ctx.setSampleRate (96000.0);
    core.prepareBBD ({ 96000.0, 256, 2 });

    for (auto* line : { &core.mainLine, &core.feedbackLine })
    {
        EXPECT_EQ (line->inputs.size, 18u * 96000u + 2u);
        EXPECT_EQ (sumOf (*line), 0.0);
    }
    EXPECT_EQ (core.maxDelaySamples, 18.0 * 96000.0);

    for (int i = 0; i < 4000; ++i)
        core.tick (0.5);

    ASSERT_GT (sumOf (core.mainLine), 0.0);

    // A preparation starts the signal afresh at any rate: the larger lines stay, empty.
    rig.ctx.setSampleRate (44100.0);
    core.prepareBBD ({ 44100.0, 256, 2 });

    EXPECT_EQ (core.mainLine.inputs.size, 18u * 96000u + 2u);
    EXPECT_EQ (sumOf (core.mainLine), 0.0);
    EXPECT_EQ (sumOf (core.feedbackLine), 0.0);
    EXPECT_EQ (core.maxDelaySamples, 18.0 * 44100.0);
}

TEST (BBDelay, PrepareIgnoresUnusableRatesAndSurvivesNoChannels)
{
    BbdRig rig (48000.0, 0.1);
    for (const double bad : { 0.0, -44100.0, std::nan ("") })
    {
        rig.core->prepareBBD ({ bad, 256, 0 });
        EXPECT_EQ (rig.core->sampleRate, 48000.0);
        EXPECT_EQ (rig.core->maxDelaySamples, 18.0 * 48000.0);
    }
    EXPECT_TRUE (std::isfinite (rig.core->tick (0.3)));

    // No channel announced: the noise filter still has the one channel it reads.
    rig.core->noiseOn = 1.0;
    rig.core->prepareBBD ({ 48000.0, 256, 0 });
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE (std::isfinite (rig.core->tick (0.3)));
}

TEST (BBDelay, TenSecondsOfNoiseStayFiniteAndBounded)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        stk::Stk ctx;
        ctx.setSampleRate (rate);
        stk::BBDelay core (ctx);
        core.delayTime = 0.3;
        core.prepareBBD ({ rate, 512, 2 });

        // The hardest settings the parameters allow.
        core.mix = 1.0;
        core.regen = 0.25;
        core.amount = 1.0;
        core.noiseOn = 1.0;
        core.noiseLevelDb = -10.0f;
        core.modDepth = 1.0;
        core.lfoRate = 2.0;
        core.setLfoIncrement (2.0 * 2048.0 / rate);
        core.pingPongFeedback = true;

        juce::Random random (11);
        const auto n = static_cast<int> (10.0 * rate);
        double peak = 0.0;

        for (int i = 0; i < n; ++i)
        {
            if (i == n / 2)
            {
                core.bbdType = 1;
                core.setBBDFilters();
                core.pingPongFeedback = false;
            }

            // A stray NaN and infinity from the host must not stick in the loop.
            double x = random.nextDouble() * 2.0 - 1.0;
            if (i == n / 4)
                x = std::nan ("");
            if (i == n / 4 + 1)
                x = HUGE_VAL;

            const double y = core.tick (x);
            ASSERT_TRUE (std::isfinite (y)) << "sample " << i << " at " << rate;
            peak = std::max (peak, std::abs (y));
        }

        // At full regeneration the loop settles near 4 rms: loud, but held by its compressor and clipper.
        EXPECT_LT (peak, 100.0) << rate;
        EXPECT_GT (peak, 0.1) << rate;
    }
}

// One finite sample far beyond any signal, with or without the feedback at its strongest: the
// single-precision stages and the expander once overflowed and left a NaN in the loop for good.
// Every state stays finite, and a preparation starts the signal afresh.
TEST (BBDelay, HugeFiniteSamplesLeaveEveryStateFinite)
{
    constexpr double rate = 48000.0;
    const double spikes[] = { 1.0e21, 1.0e30, -1.0e300, std::numeric_limits<double>::max() };

    const struct
    {
        double regen, texture;
    } settings[] = { { 0.31 / 10.0 * 0.25, 0.0439 }, { 0.25, 0.0 }, { 0.25, 1.0 } };

    for (const auto& setting : settings)
        for (const double spike : spikes)
        {
            SCOPED_TRACE (testing::Message() << "spike " << spike << " regen " << setting.regen << " texture " << setting.texture);
            BbdRig rig (rate, 0.05, setting.regen);
            auto& core = *rig.core;
            core.amount = setting.texture;
            core.noiseOn = 1.0;
            core.modDepth = 0.0133;

            juce::Random random (7);
            std::vector<double> block (512);

            for (int b = 0; b < 200; ++b) // two seconds: many trips round the loop
            {
                for (auto& x : block)
                    x = random.nextDouble() - 0.5;

                if (b == 3)
                    block[100] = spike;

                core.process (block.data(), (int) block.size());

                for (const double y : block)
                    ASSERT_TRUE (std::isfinite (y)) << "block " << b;
            }

            EXPECT_TRUE (core.signalIsFinite());

            // Without the clipper's offset (texture 0), silence after the preparation is silent.
            core.amount = 0.0;
            core.prepareBBD ({ rate, 512, 2 });
            std::fill (block.begin(), block.end(), 0.0);
            for (int b = 0; b < 20; ++b)
            {
                core.process (block.data(), (int) block.size());
                ASSERT_TRUE (std::all_of (block.begin(), block.end(), [] (double y) { return y == 0.0; })) << "block " << b;
            }
        }
}

// A block runs the line's read side ahead of its write side where every read of a chunk lies in
// samples written before it, and sample by sample otherwise. Delays swept across that boundary,
// ping-pong, the other filter set and glides under way must sound exactly as single ticks do.
TEST (BBDelay, BlocksMatchSingleTicksBitForBit)
{
    constexpr double rate = 48000.0;

    struct Case
    {
        const char* name;
        std::function<void (stk::BBDelay&)> setUp, later;
    };

    const Case cases[] = {
        { "short delay swept from 18 to 100 samples",
          [] (stk::BBDelay& c) {
              c.delayTime = 0.00125;
              c.modDepth = 1.0;
              c.setLfoIncrement (7.0 * 2048.0 / rate);
              c.regen = 0.2;
              c.amount = 0.5;
              c.noiseOn = 1.0;
              c.noiseLevelDb = -20.0f;
          },
          [] (stk::BBDelay& c) {
              c.delayTime = 0.0001;
          } },
        { "ping-pong, other filter set, gliding through short delays",
          [] (stk::BBDelay& c) {
              c.delayTime = 0.03;
              c.pingPongFeedback = true;
              c.bbdType = 1;
              c.setBBDFilters();
              c.regen = 0.25;
              c.amount = 1.0;
              c.noiseOn = 1.0;
              c.noiseLevelDb = -10.0f;
          },
          [] (stk::BBDelay& c) {
              c.delayTime = 0.001;
              c.amount = 0.0;
              c.clipAmount = 0.0f;
              c.regen = 0.1;
              c.modDepth = 0.5;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        stk::Stk ctx;
        ctx.setSampleRate (rate);
        stk::BBDelay ticked (ctx), blocked (ctx);

        for (auto* core : { &ticked, &blocked })
        {
            core->noise = stk::Noise (ctx, 21);
            core->noiseOn = 0.0;
            c.setUp (*core);
            core->prepareBBD ({ rate, 512, 2 });
            core->mix = 1.0;
        }

        juce::Random random (4);
        std::vector<double> input (static_cast<size_t> (rate));
        for (auto& x : input)
            x = random.nextDouble() - 0.5;
        input[1000] = std::nan ("");
        input[1001] = HUGE_VAL;

        const int sizes[] = { 1, 7, 64, 65, 200, 512 };
        const size_t changeAt = input.size() / 2;
        bool changed = false;

        for (size_t start = 0, b = 0; start < input.size(); ++b)
        {
            const size_t n = std::min<size_t> (static_cast<size_t> (sizes[b % std::size (sizes)]), input.size() - start);

            if (! changed && start >= changeAt)
            {
                c.later (ticked);
                c.later (blocked);
                changed = true;
            }

            std::vector<double> block (input.begin() + static_cast<long> (start), input.begin() + static_cast<long> (start + n));
            blocked.process (block.data(), static_cast<int> (n));

            for (size_t i = 0; i < n; ++i)
            {
                const double y = ticked.tick (input[start + i]);
                ASSERT_EQ (std::memcmp (&y, &block[i], sizeof y), 0) << "sample " << start + i << ": " << y << " against " << block[i];
            }

            start += n;
        }
    }
}

// Forgetting the lines (in constant time, as the delay module's reset does for a core whose signal
// is not finite) sounds exactly as clearing them: while the rings still hold what came before,
// read a chunk ahead or sample by sample, through the ping-pong line, and once written through.
TEST (BBDelay, ForgottenLinesSoundAsClearedOnes)
{
    constexpr double rate = 4000.0; // rings written through within seconds

    struct Case
    {
        const char* name;
        double seconds;
        bool pingPong;
    };

    const Case cases[] = {
        { "long delay, read a chunk ahead", 0.7, false },
        { "short delay, read sample by sample", 0.004, false },
        { "ping-pong", 0.3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        stk::Stk ctx;
        ctx.setSampleRate (rate);
        stk::BBDelay forgetting (ctx), clearing (ctx);

        for (auto* core : { &forgetting, &clearing })
        {
            core->noise = stk::Noise (ctx, 5);
            core->noiseOn = 1.0;
            core->delayTime = c.seconds;
            core->regen = 0.2;
            core->amount = 0.5;
            core->modDepth = 0.5;
            core->setLfoIncrement (3.0 * 2048.0 / rate);
            core->pingPongFeedback = c.pingPong;
            core->prepareBBD ({ rate, 512, 2 });
            core->mix = 1.0;
        }

        juce::Random random (9);
        const int sizes[] = { 1, 7, 64, 65, 200, 512 };
        size_t b = 0;

        const auto run = [&] (size_t samples) {
            for (size_t done = 0; done < samples; ++b)
            {
                const auto n = std::min<size_t> (static_cast<size_t> (sizes[b % std::size (sizes)]), samples - done);
                std::vector<double> once (n), again;
                for (auto& x : once)
                    x = random.nextDouble() - 0.5;
                again = once;

                forgetting.process (once.data(), static_cast<int> (n));
                clearing.process (again.data(), static_cast<int> (n));
                ASSERT_EQ (std::memcmp (once.data(), again.data(), n * sizeof (double)), 0) << "block " << b;
                done += n;
            }
        };

        run (static_cast<size_t> (2.0 * rate));

        forgetting.clearSignal();
        clearing.clearSignal();
        for (auto* line : { &forgetting.mainLine, &forgetting.feedbackLine })
            line->forget();
        for (auto* line : { &clearing.mainLine, &clearing.feedbackLine })
            line->clear();

        const auto ring = forgetting.mainLine.inputs.size;
        run (ring / 2);
        EXPECT_TRUE (forgetting.mainLine.isForgetting());
        run (ring);
        EXPECT_FALSE (forgetting.mainLine.isForgetting());
        EXPECT_EQ (forgetting.feedbackLine.isForgetting(), ! c.pingPong) << "written only for ping-pong";
    }
}
