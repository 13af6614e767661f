/*
 * Tests the plate reverb module K_485 on its own prepared context, with the plate's effect mix at
 * 1.0 so the plate's output is heard in full. Each test sets a value through the module's setters
 * and then checks the derived plate fields. Plate size and scale only change once a block is
 * processed, so those tests run a block of silence after each change. The two-step reset is driven
 * by calling timerCallback by hand. The last tests cover the dry path at zero mix, blocks of more
 * than two channels that bypass the plate, and gain reduction that is held once ducking is
 * switched off.
 */
#include "processor/K485.h"

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Prepared module with effectMix at 1.0. With unity gains and neutral saturation, anything not
// sent through the plate comes back unchanged, which the three-channel test relies on.
struct ReverbModule : moduletest::PreparedModule<K_485>
{
    ReverbModule (double rate, int channels, int blockSize) : PreparedModule (rate, channels, blockSize)
    {
        module->plate.effectMix = 1.0;
    }

    // Processes one cleared block so that changes waiting for the audio thread are applied without
    // feeding any signal into the plate.
    void processSilence (int channels = 2, int samples = 64)
    {
        juce::AudioBuffer<double> block (channels, samples);
        block.clear();
        module->process (block);
    }
};
} // namespace

// Types 0, 1 and 2 each pick a size, and out-of-range types (5 and -1) fall back to type 0's size.
// The expected sizes are widened floats because EXPECT_EQ compares exactly. The scale is rate /
// 29761 * size, so type 1 at 48000 gives 48000 / 29761 ≈ 1.6128.
TEST (K485ReverbModule, PlateSizePerType)
{
    const struct
    {
        int type;
        double size;
    } cases[] = {
        { 0, (double) 0.3f },
        { 1, 1.0 },
        { 2, (double) 1.3f },
        { 5, (double) 0.3f },
        { -1, (double) 0.3f },
    };

    for (const auto& c : cases)
    {
        // A fresh module for each case, because setting the type a module already has does not
        // resize, so an earlier case could hide the resize this one needs.
        ReverbModule r (48000.0, 2, 64);
        auto& m = *r.module;
        m.setType (c.type);
        r.processSilence();

        EXPECT_EQ (m.plate.size.load(), c.size) << "type " << c.type;
        EXPECT_DOUBLE_EQ (m.plate.scale, 48000.0 / 29761.0 * c.size) << "type " << c.type;
    }
}

TEST (K485ReverbModule, SameTypeTwiceDoesNotResize)
{
    ReverbModule r (48000.0, 2, 64);
    auto& m = *r.module;
    m.setType (2);
    r.processSilence();

    // A resize recomputes the scale; a marker shows whether one happened.
    m.plate.scale = -1.0;
    // Repeating type 2 must leave the marker in place, which proves no resize ran.
    m.setType (2);
    r.processSilence();
    EXPECT_EQ (m.plate.scale, -1.0);

    // setType on its own must not touch the scale; only the next processed block applies the new
    // size.
    m.setType (0);
    EXPECT_EQ (m.plate.scale, -1.0) << "the audio thread resizes, at its next block";
    r.processSilence();
    EXPECT_DOUBLE_EQ (m.plate.scale, 48000.0 / 29761.0 * (double) 0.3f);
}

// Pre-delay is stored in seconds, and both lines get the same target in samples: 250 ms at 48000
// Hz gives 0.25 * 48000 = 12000.
TEST (K485ReverbModule, PreDelaySetsBothLines)
{
    const struct
    {
        float ms;
        double samples;
    } cases[] = { { 0.0f, 0.0 }, { 250.0f, 12000.0 } };

    for (const auto& c : cases)
    {
        ReverbModule r (48000.0, 2, 64);
        auto& m = *r.module;
        m.setPreDelay (c.ms);

        // The expected seconds repeat the float division before widening it, so the exact
        // comparison matches how the setter rounds.
        EXPECT_DOUBLE_EQ (m.plate.preDelaySeconds.load(), (double) (c.ms / 1000.0f));
        EXPECT_DOUBLE_EQ (m.plate.preDelayL.targetDelay.load(), c.samples) << c.ms;
        EXPECT_DOUBLE_EQ (m.plate.preDelayR.targetDelay.load(), c.samples) << c.ms;
    }
}

// The cutoff is kept as given, and both damping filters must get the same coefficient. At 48 kHz a
// 15 kHz cutoff gives 0.1404; at 44.1 kHz a 4 kHz cutoff gives 0.5656, checked to within 5e-5.
TEST (K485ReverbModule, DampingCoefficients)
{
    const struct
    {
        double rate;
        float hertz;
        double coefficient;
    } cases[] = {
        { 48000.0, 15000.0f, 0.1404 },
        { 44100.0, 4000.0f, 0.5656 },
    };

    for (const auto& c : cases)
    {
        ReverbModule r (c.rate, 2, 64);
        auto& m = *r.module;
        m.setDamping (c.hertz);

        EXPECT_EQ (m.plate.dampingCutoff.load(), (double) c.hertz);
        EXPECT_NEAR (m.plate.dampingA.coefficient.load(), c.coefficient, 5e-5) << c.rate;
        EXPECT_EQ (m.plate.dampingB.coefficient.load(), m.plate.dampingA.coefficient.load());
    }
}

// Reset, then a "Decay" change and a second reset before the first step: the steps follow the
// second call and the decay returns exactly as parameter handling sets it. The steps are driven
// by hand, so that no result depends on when a loaded machine fires a timer.
TEST (K485ReverbModule, ResetStepsFollowTheLastReset)
{
    ReverbModule r (48000.0, 2, 64);
    auto& m = *r.module;
    // savedDecay and a decay of savedDecay * 0.95 are set by hand, the same relation the second
    // reset step restores.
    m.savedDecay = 0.6f;
    m.plate.decay = (double) (0.6f * 0.95f);

    m.resetBuffer();
    EXPECT_EQ (m.plate.decay.load(), 0.0);
    m.plate.decay = 0.3; // a "Decay" change ends the mute at once
    m.resetBuffer();
    EXPECT_EQ (m.plate.decay.load(), 0.0);
    // Only step 1 is armed after the resets, so calling reset again does not queue a second step
    // 2.
    EXPECT_EQ (m.getTimerInterval (1), K_485::resetStepMs);
    EXPECT_FALSE (m.isTimerRunning (2));

    // An unknown timer id must leave the decay muted and the steps as they were.
    m.timerCallback (7); // not one of the module's steps
    m.timerCallback (1);
    EXPECT_EQ (m.plate.decay.load(), 0.0);
    EXPECT_FALSE (m.isTimerRunning (1));
    EXPECT_EQ (m.getTimerInterval (2), K_485::resetStepMs);

    // Step 2 restores 0.6f * 0.95f from savedDecay, not the 0.3 written between the two resets,
    // and leaves both timers stopped.
    m.timerCallback (2);
    EXPECT_EQ (m.plate.decay.load(), (double) (0.6f * 0.95f));
    EXPECT_FALSE (m.isTimerRunning (1));
    EXPECT_FALSE (m.isTimerRunning (2));
}

// A plate whose signal is not finite starts afresh at the next reset; a healthy plate keeps what
// its lines hold and sounds through the reset as before.
TEST (K485ReverbModule, ResetStartsAfreshOnlyAPlateWhoseSignalIsNotFinite)
{
    for (const bool broken : { false, true })
    {
        SCOPED_TRACE (broken ? "not finite" : "healthy");
        constexpr int n = 256;
        ReverbModule r (48000.0, 2, n);
        auto& m = *r.module;
        juce::Random random (5);
        juce::AudioBuffer<double> block (2, n);

        auto run = [&] (int blocks) {
            for (int i = 0; i < blocks; ++i)
            {
                moduletest::fillRandom (block, random);
                m.process (block);
            }
        };

        // Twenty blocks of noise so the plate's lines hold signal before the reset.
        run (20);
        if (broken)
            m.plate.dampingA.state = std::numeric_limits<double>::quiet_NaN();
        run (1);

        m.resetBuffer();
        run (1);
        // Only the plate that went non-finite clears its tank lines at the reset; the healthy
        // plate keeps ringing.
        EXPECT_EQ (m.plate.tankDelayA1.isForgetting(), broken);

        // After 200 more blocks the last block must be finite in both cases, which shows the
        // broken plate has recovered.
        run (200);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << ch << ", " << i;
    }
}

// With the wet proportion at zero, output sample i of block b must equal input sample b *
// blockSize + i - latency, with zeros before the first input arrives. This holds with or without
// oversampling, and despite a saturation volume of 0.7.
TEST (K485ReverbModule, MixZeroPassesTheAlignedInput)
{
    constexpr int blockSize = 64;
    constexpr int blocks = 12;

    for (bool oversampling : { false, true })
    {
        ReverbModule r (44100.0, 2, blockSize);
        auto& m = *r.module;
        m.oversampler.enabled = oversampling;
        m.oversampler.updateOS();
        // Latency is read after updateOS, since the oversampler sets it there. The expected output
        // is shifted by exactly this many samples.
        const int latency = m.oversampler.latencySamples;
        m.saturation->setVolume (0.7f);

        // Set before preparing, as parameter handling does, so the mixer starts without a ramp.
        m.mixer->setWetMixProportion (0.0);
        m.mixer->prepareToPlay (m.spec);

        juce::Random random (13);
        juce::AudioBuffer<double> history (2, blocks * blockSize);
        moduletest::fillRandom (history, random);

        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<double> block (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, history, ch, b * blockSize, blockSize);

            m.process (block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    // With latency L, the first L output samples have no source and must be zero.
                    const int source = b * blockSize + i - latency;
                    const double expected = source >= 0 ? history.getSample (ch, source) : 0.0;
                    ASSERT_NEAR (block.getSample (ch, i), expected, 1e-12) << "oversampling " << oversampling;
                }
        }
    }
}

TEST (K485ReverbModule, MoreThanTwoChannelsSkipThePlate)
{
    ReverbModule r (48000.0, 2, 64);
    auto& m = *r.module;

    juce::Random random (17);
    juce::AudioBuffer<double> block (3, 64);
    moduletest::fillRandom (block, random);
    juce::AudioBuffer<double> input (block);

    m.process (block);

    // Fully wet, unity gains, neutral saturation: without the plate the block comes back as it went in.
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i)) << ch << ", " << i;

    // The pre-delay write position and the plate's last frame are still at zero, which shows the
    // three-channel block never reached the plate.
    EXPECT_EQ (m.plate.preDelayL.inPoint, 0u);
    EXPECT_EQ (m.plate.lastFrame[0], 0.0);

    // A stereo block after it does run the plate.
    r.processSilence (2, 64);
    // One stereo block of 64 samples moves the write position by 64.
    EXPECT_EQ (m.plate.preDelayL.inPoint, 64u);
}

TEST (K485ReverbModule, GainReductionHoldsWhenDuckingMovesAway)
{
    constexpr int n = 256;
    ReverbModule r (48000.0, 2, n);
    auto& m = *r.module;
    for (auto* ducker : { &m.duckerL, &m.duckerR })
    {
        // Duck mode with a -40 threshold and a ratio of 10, fed with noise peaking at 0.8 for 60
        // blocks, so clear gain reduction builds up.
        ducker->setOpMode (MCompressor<double>::duck);
        ducker->setThreshold (-40.0);
        ducker->setRatio (10.0);
    }
    m.duckingActive = 1;

    juce::Random random (19);
    juce::AudioBuffer<double> block (2, n);
    for (int b = 0; b < 60; ++b)
    {
        moduletest::fillRandom (block, random, 0.8);
        m.process (block);
    }

    const auto held = m.getGainReduction();
    EXPECT_GT (held, 3.0);
    // The reported value is the smoothed value's current value, with no ramp still running.
    EXPECT_EQ (held, m.gainReduction.getCurrentValue());

    // With ducking off, twenty more loud blocks must leave both the reported and the smoothed
    // reduction exactly at the held value.
    m.duckingActive = 0;
    for (int b = 0; b < 20; ++b)
    {
        moduletest::fillRandom (block, random, 0.8);
        m.process (block);
    }

    EXPECT_EQ (m.getGainReduction(), held);
    EXPECT_EQ (m.gainReduction.getCurrentValue(), held);
}
