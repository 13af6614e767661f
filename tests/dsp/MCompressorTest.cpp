/*
 * Tests for MCompressor<double>, driven one sample at a time through processSample(key, input),
 * which returns the input scaled by a gain derived from the key. They check transparency at ratio
 * 1 and steady-state gains in modes 0 to 3 with a 2 dB knee and a hard knee. They also check the
 * values setAttack and setKnee force, how the coefficients depend on the sample rate, how the
 * detector envelope moves, and recovery from a non-finite key.
 */
#include <gtest/gtest.h>

#include "dsp/MCompressor.h"

#include <cmath>
#include <limits>

namespace
{
using Comp = MCompressor<double>;

constexpr double rate = 44100.0;

void prepare (Comp& c, double sampleRate = rate)
{
    c.prepare ({ sampleRate, 512, 1 });
}

// Feeds a constant key for five seconds (the detector settles) and returns the gain applied
// to a unit input on the last sample.
double settledGain (Comp& c, double key)
{
    // 220500 samples of a constant key let the envelope settle; with an input of 1, the returned
    // value is the gain itself.
    double out = 0.0;
    for (int i = 0; i < (int) (5 * rate); ++i)
        out = c.processSample (key, 1.0);
    return out;
}
} // namespace

TEST (MCompressor, RatioOneIsTransparentInEveryMode)
{
    for (int mode : { 0, 1, 2, 3 })
    {
        Comp c;
        prepare (c);
        c.setKnee (2.0);
        c.setThreshold (-20.0);
        c.setRatio (1.0);
        c.setOpMode ((Comp::OpMode) mode);

        for (int i = 0; i < 2000; ++i)
        {
            // The key alternates every 200 samples between a sine burst and silence, so the
            // detector both rises and falls.
            const double key = (i / 200) % 2 == 0 ? 0.9 * std::sin (0.01 * i) : 0.0;
            const double input = std::cos (0.003 * i);
            ASSERT_EQ (c.processSample (key, input), input) << "mode " << mode << " sample " << i;
        }
    }
}

TEST (MCompressor, SteadyStateGainsForAConstantKey)
{
    const double keyDb = 20.0 * std::log10 (0.5);

    struct Case
    {
        int mode;
        double thresholdDb, ratio, key, gain;
    };
    // Worked case: key 0.5 is -6.02 dB, 13.98 dB over -20. A slope of 1/4 - 1 = -0.75 gives -10.49
    // dB, a gain of 0.299.
    const Case cases[] = {
        { 0, -20.0, 4.0, 0.5, 0.299069756 },      // above threshold: slope 1/ratio - 1
        { 0, keyDb, 4.0, 0.5, 0.978644591 },      // at threshold: middle of the knee, -0.1875 dB
        { 0, -50.0, 4.0, 0.0, 1.0 },              // silent key: nothing happens
        { 1, 0.0, 2.0, 0.5, 0.707106781 },        // below threshold
        { 1, keyDb + 0.5, 2.0, 0.5, 0.96813852 }, // inside the knee
        { 1, 0.0, 2.0, 0.0, 0.00316227766 },      // silent key: 50 dB down
        { 2, 0.0, 2.0, 0.5, 0.176776695 },        // five times the slope of mode 1
        { 2, -50.0, 20.0, 0.0, 1.33352143e-12 },
        { 3, 0.0, 2.0, 0.5, 0.176776695 }, // unknown modes act as the gate
    };

    for (const auto& tc : cases)
    {
        Comp c;
        prepare (c);
        c.setKnee (2.0);
        c.setAttack (70.0);
        c.setRelease (100.0);
        c.setThreshold (tc.thresholdDb);
        c.setRatio (tc.ratio);
        c.setOpMode ((Comp::OpMode) tc.mode);

        EXPECT_NEAR (settledGain (c, tc.key), tc.gain, tc.gain * 1e-4)
            << "mode " << tc.mode << " threshold " << tc.thresholdDb << " key " << tc.key;
    }
}

TEST (MCompressor, AttackAndKneeAreFixed)
{
    Comp c;
    // Before any setter runs, attack is 1 ms and knee 0 dB; every argument tried below forces 70
    // and 2 instead.
    EXPECT_EQ (c.attackMs.load(), 1.0);
    EXPECT_EQ (c.kneeDb.load(), 0.0);

    for (double arg : { 5.0, 500.0, 0.0, -3.0 })
    {
        c.setAttack (arg);
        c.setKnee (arg);
        EXPECT_EQ (c.attackMs.load(), 70.0) << arg;
        EXPECT_EQ (c.kneeDb.load(), 2.0) << arg;
    }
}

TEST (MCompressor, CoefficientsFollowTheSampleRate)
{
    struct Case
    {
        double sampleRate, attack, release;
    };
    // Attack is forced to 70 ms whatever is passed; both coefficients move closer to 1 at the
    // higher rate.
    for (const auto& tc : { Case { 44100.0, 0.997967, 0.998576 }, Case { 48000.0, 0.998132, 0.998692 } })
    {
        Comp c;
        c.setAttack (0.0);
        c.setRelease (100.0);
        prepare (c, tc.sampleRate);
        EXPECT_NEAR (c.attackCoef.load(), tc.attack, 1e-6) << tc.sampleRate;
        EXPECT_NEAR (c.releaseCoef.load(), tc.release, 1e-6) << tc.sampleRate;
    }

    Comp c;
    prepare (c);
    c.setRelease (0.0005);
    // A release this short gives a coefficient of exactly 0.
    EXPECT_EQ (c.releaseCoef.load(), 0.0);
}

TEST (MCompressor, DetectorRisesWithAttackAndFallsWithRelease)
{
    Comp c;
    prepare (c);
    c.setAttack (70.0);
    c.setRelease (100.0);
    const double a = c.attackCoef.load();
    const double r = c.releaseCoef.load();

    // From an empty envelope a full-scale key raises it by 1 - a; a silent key then scales it by
    // r.
    c.processSample (1.0, 0.0);
    EXPECT_FLOAT_EQ (c.envelope, (float) (1.0 - a));

    const double risen = c.envelope;
    c.processSample (0.0, 0.0);
    EXPECT_FLOAT_EQ (c.envelope, (float) (r * risen));

    // An unchanged level counts as falling.
    c.envelope = 0.25f;
    c.processSample (0.5, 0.0);
    EXPECT_FLOAT_EQ (c.envelope, 0.25f);
}

TEST (MCompressor, ZeroOrNegativeKneeIsAHardKnee)
{
    const double keyDb = 20.0 * std::log10 (0.5);

    // At the threshold nothing changes; 6 dB past it the full slope applies (ratio 2: 3 dB).
    struct Case
    {
        int mode;
        double thresholdDb, gain;
    };
    // Mode 0 is tested 6 dB below the key and modes 1 and 2 6 dB above it; ratio 2 gives 3 dB, and
    // mode 2 five times that, 15 dB.
    const Case cases[] = {
        { 0, keyDb, 1.0 },
        { 1, keyDb, 1.0 },
        { 2, keyDb, 1.0 },
        { 0, keyDb - 6.0, std::pow (10.0, -3.0 / 20.0) },
        { 1, keyDb + 6.0, std::pow (10.0, -3.0 / 20.0) },
        { 2, keyDb + 6.0, std::pow (10.0, -15.0 / 20.0) },
    };

    for (double knee : { 0.0, -1.0 })
        for (const auto& tc : cases)
        {
            Comp c; // the knee stays at its construction value of 0 unless set
            prepare (c);
            // Assigning kneeDb directly bypasses setKnee, which would force 2.
            c.kneeDb = knee;
            c.setThreshold (tc.thresholdDb);
            c.setRatio (2.0);
            c.setOpMode ((Comp::OpMode) tc.mode);
            EXPECT_NEAR (settledGain (c, 0.5), tc.gain, 1e-4) << "knee " << knee << " mode " << tc.mode;
        }
}

TEST (MCompressor, NonFiniteKeyDoesNotPoisonTheDetector)
{
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        Comp c;
        prepare (c);
        c.setKnee (2.0);
        c.setThreshold (-20.0);
        c.setRatio (4.0);
        c.setOpMode (Comp::duck);

        // A NaN or infinite key still yields a finite output, and the detector then settles to the
        // same gain as from a clean start.
        EXPECT_TRUE (std::isfinite (c.processSample (bad, 1.0)));
        EXPECT_NEAR (settledGain (c, 0.5), 0.299069756, 1e-4);
    }
}
