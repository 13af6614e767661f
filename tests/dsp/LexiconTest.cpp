/*
 * Tests for the stk::Lexicon plate: how its tank, diffuser and LFO lengths follow the sample rate
 * and size, when a resize takes effect, which lines warn as too long before preparation, and that
 * none warn after it. They also cover how effectMix and the injected noise shape the output, and
 * that long noisy runs stay finite. Pairs of plates fed the same input and seeded with the same
 * Noise are compared bit for bit: block processing against per-frame ticking, and forgetSignal
 * against clearing every line and filter by hand.
 */
#include <gtest/gtest.h>

#include "dsp/Lexicon.h"
#include "support/DelayWarnings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::delayTooBig;
using testsupport::occurrences;
using testsupport::stderrOf;

// Names one tank line as a pointer to its DelayL member, together with its base length in samples
// at 29761 Hz and size 1.
struct Line
{
    const char* name;
    stk::DelayL stk::Lexicon::*line;
    double base;
};

const Line tankLines[] {
    { "decayAllpassA1", &stk::Lexicon::decayAllpassA1, 672.0 },
    { "tankDelayA1", &stk::Lexicon::tankDelayA1, 4453.0 },
    { "decayAllpassA2", &stk::Lexicon::decayAllpassA2, 1800.0 },
    { "tankDelayA2", &stk::Lexicon::tankDelayA2, 3720.0 },
    { "decayAllpassB1", &stk::Lexicon::decayAllpassB1, 908.0 },
    { "tankDelayB1", &stk::Lexicon::tankDelayB1, 4217.0 },
    { "decayAllpassB2", &stk::Lexicon::decayAllpassB2, 2656.0 },
    { "tankDelayB2", &stk::Lexicon::tankDelayB2, 3163.0 },
};

// A plate built and prepared the way the processor does it. Construction warns about the tank
// lines that do not fit yet; that output is swallowed here.
struct PlateRig
{
    // The context's rate is set before the plate is built so construction already sees it; prepare
    // then gets a 256-sample block and two channels.
    explicit PlateRig (double rate, double mix = 1.0)
    {
        ctx.setSampleRate (rate);
        stderrOf ([&] {
            plate = std::make_unique<stk::Lexicon> (ctx);
        });
        plate->effectMix = mix;
        plate->prepare ({ rate, 256, 2 });
    }

    // Ticks n frames of a constant stereo input; callers read the outputs from lastFrame.
    void run (size_t n, double left = 0.0, double right = 0.0)
    {
        for (size_t i = 0; i < n; ++i)
            plate->tick (left, right);
    }

    stk::Stk ctx;
    std::unique_ptr<stk::Lexicon> plate;
};
} // namespace

TEST (Lexicon, LineTargetsScaleWithRateAndSize)
{
    {
        // The reference rate at size 1: every line gets exactly its base length.
        stk::Stk ctx;
        ctx.setSampleRate (29761.0);
        std::unique_ptr<stk::Lexicon> plate;
        stderrOf ([&] {
            plate = std::make_unique<stk::Lexicon> (ctx);
        });

        for (const auto& l : tankLines)
            EXPECT_EQ (((*plate).*(l.line)).targetDelay, l.base) << l.name;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (plate->diffuserL[i].targetDelay, stk::Lexicon::diffuserLengths[i]);
            EXPECT_EQ (plate->diffuserR[i].targetDelay, stk::Lexicon::diffuserLengths[i]);
        }
        EXPECT_EQ (plate->lfoCentre1, 672.0);
        EXPECT_EQ (plate->lfoCentre2, 908.0);
        EXPECT_EQ (plate->lfoCentre3, 1800.0);
        EXPECT_EQ (plate->lfoCentre4, 2656.0);
        EXPECT_EQ (plate->excursion, 8.0);
    }

    // 44.1 kHz at the largest size; a resize from the owner waits for the next tick.
    PlateRig rig (44100.0);
    auto& plate = *rig.plate;
    plate.size = static_cast<double> (1.3f);
    plate.resize (44100.0);
    EXPECT_NEAR (plate.tankDelayA1.targetDelay, 4453.0 * 44100.0 / 29761.0, 1.0e-9);

    // resize alone leaves the target at 4453·44100/29761 ≈ 6598.5; the tick applies the size,
    // giving 6598.5 · 1.3 ≈ 8578.
    plate.tick (0.0, 0.0);

    const double k = 44100.0 / 29761.0 * static_cast<double> (1.3f);
    EXPECT_NEAR (plate.tankDelayA1.targetDelay, 8578.0, 0.05);
    for (const auto& l : tankLines)
        EXPECT_DOUBLE_EQ (((plate).*(l.line)).targetDelay, l.base * k) << l.name;
    EXPECT_DOUBLE_EQ (plate.lfoCentre4, 2656.0 * k);
    EXPECT_DOUBLE_EQ (plate.excursion, 8.0 * k);
}

TEST (Lexicon, ConstructionWarnsForTankLinesThatDoNotFitYet)
{
    struct Case
    {
        double rate;
        int warnings;
    };
    // At 29761 Hz only the two longest tank lines exceed 4095 samples; at 44100 Hz four scaled
    // lengths do.
    const Case cases[] {
        { 29761.0, 2 }, // 4453 and 4217
        { 44100.0, 4 }, // 6598, 5512, 6249 and 4687
    };

    for (const auto& c : cases)
    {
        stk::Stk ctx;
        ctx.setSampleRate (c.rate);
        std::unique_ptr<stk::Lexicon> plate;
        const auto text = stderrOf ([&] {
            plate = std::make_unique<stk::Lexicon> (ctx);
        });

        EXPECT_EQ (occurrences (text, delayTooBig), c.warnings) << c.rate;
        // The line is held at 4095 samples while its target keeps the full scaled length.
        EXPECT_EQ (plate->tankDelayA1.delay, 4095.0);
        EXPECT_NEAR (plate->tankDelayA1.targetDelay, 4453.0 * c.rate / 29761.0, 1.0e-9);
    }

    // Once prepared, every line holds its length and nothing warns while the plate runs.
    PlateRig rig (44100.0);
    EXPECT_EQ (occurrences (stderrOf ([&] {
                                rig.run (20000, 0.1, -0.1);
                            }),
                            delayTooBig),
               0);
}

// A rate change before the first preparation (a host that prepares above 44.1 kHz at once) places
// the lines while they do not glide yet: they grow first, so each takes its length as it is.
TEST (Lexicon, RateChangeBeforePreparationGrowsTheLinesBeforePlacingThem)
{
    // 400000 Hz scales 4453 to about 59850 samples, far past the ring built at construction.
    for (const double rate : { 48000.0, 96000.0, 400000.0 })
    {
        stk::Stk ctx;
        std::unique_ptr<stk::Lexicon> plate;
        stderrOf ([&] {
            plate = std::make_unique<stk::Lexicon> (ctx);
        });

        // Changing the rate before prepare must grow the rings without a single too-big warning.
        EXPECT_EQ (occurrences (stderrOf ([&] {
                                    ctx.setSampleRate (rate);
                                }),
                                delayTooBig),
                   0)
            << rate;

        for (const auto& l : tankLines)
            EXPECT_DOUBLE_EQ (((*plate).*(l.line)).delay, l.base * rate / 29761.0) << l.name << " at " << rate;
    }
}

TEST (Lexicon, LinesHoldTheLongestLengthAtAnyRate)
{
    struct Case
    {
        double rate;
        size_t ringSize;
    };
    // The ring holds the longest length plus one or two: 44101 for 44100 samples, and at 400000 Hz
    // ceil(59850.14 · 1.3) + 2 = 77806 + 2 = 77808.
    const Case cases[] {
        { 96000.0, 44101 }, // ordinary rates keep 44100 samples
        { 192000.0, 44101 },
        { 400000.0, static_cast<size_t> (std::ceil (4453.0 * 400000.0 / 29761.0 * 1.3)) + 2 },
    };

    for (const auto& c : cases)
    {
        PlateRig rig (c.rate);
        rig.plate->size = static_cast<double> (1.3f);
        rig.plate->resize (c.rate);

        // Tank and diffuser lines are expected to have the same ring size.
        EXPECT_EQ (rig.plate->tankDelayA1.inputs.size, c.ringSize) << c.rate;
        EXPECT_EQ (rig.plate->diffuserL[0].inputs.size, c.ringSize) << c.rate;
        EXPECT_EQ (occurrences (stderrOf ([&] {
                                    rig.run (static_cast<size_t> (c.rate / 4), 0.1, 0.1);
                                }),
                                delayTooBig),
                   0)
            << c.rate;
    }
}

TEST (Lexicon, EffectMixChoosesBetweenInputsAndPlate)
{
    // Dry: the right input comes back unchanged, the left with the injected noise only.
    {
        // Mix 0 passes the inputs through; with a silent left input no noise is added, so left
        // stays exactly 0.
        PlateRig rig (44100.0, 0.0);
        juce::Random random (7);
        for (int i = 0; i < 5000; ++i)
        {
            const double right = random.nextDouble() * 2.0 - 1.0;
            rig.plate->tick (0.0, right);
            EXPECT_EQ (rig.plate->lastFrame[1], right);
            EXPECT_EQ (rig.plate->lastFrame[0], 0.0);
        }
    }

    // Wet: once the lines have settled, an impulse has no direct path to the output, but a tail.
    {
        PlateRig rig (44100.0, 1.0);
        rig.run (44100);

        // After one second of silence, both outputs of the impulse frame itself are exactly 0.
        EXPECT_EQ (rig.plate->tick (1.0, 1.0), 0.0);
        EXPECT_EQ (rig.plate->lastFrame[1], 0.0);

        double tail = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            rig.plate->tick (0.0, 0.0);
            tail += std::abs (rig.plate->lastFrame[0]) + std::abs (rig.plate->lastFrame[1]);
        }
        EXPECT_GT (tail, 1.0e-2);
    }
}

TEST (Lexicon, InjectedNoiseFollowsFilteredLeftInput)
{
    struct Case
    {
        double size;
        double scale;
    };
    // Noise bound per size, as a fraction of the noise filter's state: 10^-4.5 at 0.3, 10^-4 at 1
    // and 10^-3.5 at 1.3.
    const Case cases[] {
        { static_cast<double> (0.3f), std::pow (10.0, -4.5) },
        { 1.0, 1.0e-4 },
        { static_cast<double> (1.3f), std::pow (10.0, -3.5) },
    };

    for (const auto& c : cases)
    {
        PlateRig rig (44100.0, 0.0);
        auto& plate = *rig.plate;
        plate.size = c.size;
        plate.resize (44100.0);

        double largest = 0.0;
        for (int i = 0; i < 20000; ++i)
        {
            const double left = 0.8 * std::sin (i * 0.01) + 0.1 * std::sin (i * 0.37);
            plate.tick (left, 0.0);

            // With mix 0 the left output is the input plus the noise, so this difference is the
            // noise alone. It must share the sign of the filter state and stay within scale times
            // its magnitude, with small tolerances for rounding.
            const double injected = plate.lastFrame[0] - left;
            const double filtered = static_cast<float> (plate.noiseFilter.state);

            EXPECT_GE (injected * filtered, 0.0) << "sample " << i;
            EXPECT_LE (std::abs (injected), c.scale * std::abs (filtered) * (1.0 + 1.0e-6) + 1.0e-15) << "sample " << i;
            // Dividing by at least 1e-3 keeps tiny filter states from inflating the measured
            // ratio.
            largest = std::max (largest, std::abs (injected) / std::max (std::abs (filtered), 1.0e-3));
        }

        // The noise is on, and reaches the top of its range.
        EXPECT_GT (largest, 0.5 * c.scale) << "size " << c.size;
    }

    // A silent left input gets no noise at all.
    PlateRig rig (44100.0, 0.0);
    // tick returns the left output, which here must be exactly 0 although the right input is 0.5.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (rig.plate->tick (0.0, 0.5), 0.0);
}

TEST (Lexicon, RateChangeKeepsSweepFrequenciesAndRescalesLines)
{
    // Expected LFO frequencies in Hz. Each rate field is converted back as rate · sampleRate /
    // 2048, so 2.1 Hz at 48000 Hz means a rate of 2.1 · 2048 / 48000 = 0.0896.
    const double hz[] { 2.1, 1.97, 0.93, 1.3 };

    for (const double rate : { 48000.0, 96000.0 })
    {
        PlateRig rig (44100.0);
        rig.ctx.setSampleRate (rate);
        auto& plate = *rig.plate;

        stk::SineWave* lfos[] { &plate.lfo1, &plate.lfo2, &plate.lfo3, &plate.lfo4 };
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (lfos[i]->rate * rate / 2048.0, hz[i], 1.0e-12) << "lfo " << i + 1 << " at " << rate;

        EXPECT_DOUBLE_EQ (plate.tankDelayA1.targetDelay, 4453.0 * rate / 29761.0);
        // scale is rate / 29761, about 1.6128 at 48000 Hz.
        EXPECT_DOUBLE_EQ (plate.scale, rate / 29761.0);
    }
}

TEST (Lexicon, TenSecondsOfNoiseStayFiniteAndBounded)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        PlateRig rig (rate);
        auto& plate = *rig.plate;

        // The longest decay and the strongest diffusion the parameters allow, at the largest size.
        plate.size = static_cast<double> (1.3f);
        plate.resize (rate);
        // (1.0 · 0.995 + 0.05) · 0.95 = 0.99275.
        plate.decay = (10.0 / 10.0 * 0.995 + 0.05) * 0.95;
        plate.decayDiffusion1 = 0.9;
        plate.decayDiffusion2 = 0.9;
        plate.lpCutoff = 10000.0;
        plate.hpCutoff = 10.0;

        juce::Random random (5);
        const auto n = static_cast<int> (10.0 * rate);
        double peak = 0.0;

        for (int i = 0; i < n; ++i)
        {
            // Halfway through, the plate shrinks to its smallest size while it is still ringing.
            if (i == n / 2)
            {
                plate.size = static_cast<double> (0.3f);
                plate.resize (rate);
            }

            double left = random.nextDouble() * 2.0 - 1.0;
            double right = random.nextDouble() * 2.0 - 1.0;
            // A NaN on the left and an infinite value on the right on two consecutive frames must
            // not make any output non-finite.
            if (i == n / 4)
                left = std::nan ("");
            if (i == n / 4 + 1)
                right = -HUGE_VAL;

            plate.tick (left, right);
            ASSERT_TRUE (std::isfinite (plate.lastFrame[0]) && std::isfinite (plate.lastFrame[1])) << "sample " << i << " at " << rate;
            peak = std::max ({ peak, std::abs (plate.lastFrame[0]), std::abs (plate.lastFrame[1]) });
        }

        // The output stays bounded yet audible: the peak lies between 0.1 and 50.
        EXPECT_LT (peak, 50.0) << rate;
        EXPECT_GT (peak, 0.1) << rate;
    }
}

// Blocks of any length give, frame for frame, what ticking one frame at a time gives: through the
// glides after preparation, a resize, moved cutoffs and decay, settled lines and a NaN input.
TEST (Lexicon, BlocksMatchSingleFramesBitForBit)
{
    constexpr double rate = 48000.0;
    PlateRig framed (rate), blocked (rate);
    // Both plates get Noise seeded with 7, so their injected noise is identical.
    framed.plate->noise = stk::Noise (framed.ctx, 7);
    blocked.plate->noise = stk::Noise (blocked.ctx, 7);

    const int lengths[] { 1, 7, 32, 33, 64, 500 };
    juce::Random random (9);
    const int total = static_cast<int> (3.0 * rate);
    std::vector<double> left, right, outLeft, outRight;
    int done = 0;

    for (int block = 0; done < total; ++block)
    {
        if (block == 300)
            for (auto* plate : { framed.plate.get(), blocked.plate.get() })
            {
                plate->size = static_cast<double> (0.3f);
                plate->resize (rate);
                plate->decay = 0.3;
                plate->lpCutoff = 3000.0;
                plate->hpCutoff = 200.0;
            }

        // Block lengths cycle through the list; the last block is cut to what remains of three
        // seconds.
        const int n = std::min (lengths[(size_t) block % std::size (lengths)], total - done);
        left.resize ((size_t) n);
        right.resize ((size_t) n);
        outLeft.resize ((size_t) n);
        outRight.resize ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            // One NaN on the left at frame 1000; the right input falls silent after one second so
            // the lines can settle.
            left[(size_t) i] = done + i == 1000 ? std::nan ("") : random.nextDouble() - 0.5;
            right[(size_t) i] = done + i < rate ? random.nextDouble() - 0.5 : 0.0;
        }

        blocked.plate->process (left.data(), right.data(), outLeft.data(), outRight.data(), n);

        for (int i = 0; i < n; ++i)
        {
            framed.plate->tick (left[(size_t) i], right[(size_t) i]);
            // memcmp compares the doubles bit for bit, so a NaN or a signed zero must match
            // exactly, which == would not check.
            ASSERT_EQ (0, std::memcmp (&framed.plate->lastFrame[0], &outLeft[(size_t) i], sizeof (double))) << "frame " << done + i;
            ASSERT_EQ (0, std::memcmp (&framed.plate->lastFrame[1], &outRight[(size_t) i], sizeof (double))) << "frame " << done + i;
        }

        done += n;
    }
}

// Forgetting the signal sounds exactly as emptying every line and filter, through the frames in
// which the lines still hold what was forgotten (their taps included) and after.
TEST (Lexicon, ForgettingTheSignalSoundsAsEmptyingEveryLineAndFilter)
{
    constexpr double rate = 48000.0;
    PlateRig forgetting (rate), emptied (rate);
    forgetting.plate->noise = stk::Noise (forgetting.ctx, 7);
    emptied.plate->noise = stk::Noise (emptied.ctx, 7);

    constexpr int n = 64;
    juce::Random random (3);
    double left[n], right[n], outForgetting[2][n], outEmptied[2][n];

    auto next = [&] {
        for (int i = 0; i < n; ++i)
        {
            left[i] = random.nextDouble() - 0.5;
            right[i] = random.nextDouble() - 0.5;
        }
        forgetting.plate->process (left, right, outForgetting[0], outForgetting[1], n);
        emptied.plate->process (left, right, outEmptied[0], outEmptied[1], n);
    };

    // One second of noise, 750 blocks of 64, fills the lines before the signal is forgotten.
    for (int block = 0; block < (int) rate / n; ++block)
        next();

    forgetting.plate->forgetSignal();

    // The second plate is emptied member by member: every delay line, both diffuser chains, every
    // filter state and lastFrame.
    auto& plate = *emptied.plate;
    for (auto* line : { &plate.preDelayL, &plate.preDelayR, &plate.decayAllpassA1, &plate.decayAllpassA2,
                        &plate.decayAllpassB1, &plate.decayAllpassB2, &plate.tankDelayA1, &plate.tankDelayA2,
                        &plate.tankDelayB1, &plate.tankDelayB2 })
        line->clear();
    for (size_t i = 0; i < 4; ++i)
    {
        plate.diffuserL[i].clear();
        plate.diffuserR[i].clear();
    }
    for (auto* f : { &plate.inputLowPassL, &plate.inputLowPassR, &plate.dampingA, &plate.dampingB, &plate.noiseFilter })
        f->state = 0.0;
    // These two states are float; the other filter states are double.
    plate.inputHighPassL.state = 0.0f;
    plate.inputHighPassR.state = 0.0f;
    plate.lastFrame.fill (0.0);

    // Longer than a tank line's ring.
    for (int block = 0; block < (int) (1.5 * rate) / n; ++block)
    {
        next();
        // Both plates get the same new input, and their whole output blocks must be bitwise equal.
        ASSERT_EQ (0, std::memcmp (outForgetting, outEmptied, sizeof (outEmptied))) << "block " << block;
    }

    // After forgetSignal and further processing, the plate still reports a finite signal.
    EXPECT_TRUE (forgetting.plate->signalIsFinite());
}
