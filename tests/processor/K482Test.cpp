#include "processor/K482.h"

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{
using DelayModule = moduletest::PreparedModule<K_482>;

} // namespace

TEST (K482DelayModule, MixRampLength)
{
    const struct
    {
        double rate;
        int steps;
    } cases[] = { { 44100.0, 440 }, { 48000.0, 479 } };

    for (const auto& c : cases)
    {
        DelayModule d (c.rate, 2, 512);
        auto& m = *d.module;
        EXPECT_EQ (m.mixSmoother.getCurrentValue(), 1.0);

        m.setMix (0.0f);
        EXPECT_EQ (m.mixSmoother.getCurrentValue(), 1.0) << "the new target waits for the audio thread";

        m.advanceMix (c.steps - 1);
        EXPECT_GT (m.mixSmoother.getCurrentValue(), 0.0) << c.rate;
        m.advanceMix (1);
        EXPECT_EQ (m.mixSmoother.getCurrentValue(), 0.0) << c.rate;
    }
}

TEST (K482DelayModule, MixZeroPassesTheAlignedInputWhateverThePhaseFlip)
{
    constexpr int blockSize = 64;
    constexpr int blocks = 80; // past the mixer's own 50 ms gain ramp

    for (bool oversampling : { false, true })
        for (bool flip : { false, true })
        {
            DelayModule d (48000.0, 2, blockSize);
            auto& m = *d.module;
            m.oversampler.enabled = oversampling;
            m.oversampler.updateOS();
            const int latency = m.oversampler.latencySamples;
            EXPECT_EQ (latency > 0, oversampling);

            m.phaseFlip = flip;
            m.saturation->setVolume (0.7f);
            m.setMix (0.0f);

            juce::Random random (3);
            juce::AudioBuffer<double> history (2, blocks * blockSize);
            moduletest::fillRandom (history, random);

            for (int b = 0; b < blocks; ++b)
            {
                m.advanceMix (blockSize);

                juce::AudioBuffer<double> block (2, blockSize);
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, history, ch, b * blockSize, blockSize);

                m.process (block);

                if (b < blocks - 4)
                    continue;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_NEAR (block.getSample (ch, i), history.getSample (ch, b * blockSize + i - latency), 1e-12)
                            << "oversampling " << oversampling << " flip " << flip << " ch " << ch;
            }
        }
}

TEST (K482DelayModule, PingPongAndMonoSumNeedTwoPreparedAndTwoBlockChannels)
{
    constexpr int n = 128;
    const struct
    {
        int preparedChannels, blockChannels;
        bool monoSum, pingPongRuns;
    } cases[] = {
        { 1, 1, true, false },
        { 1, 2, true, false }, // prepared for mono: ping-pong stays off whatever the block
        { 2, 1, true, false },
        { 2, 2, true, true },
        { 2, 2, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.preparedChannels << " prepared, " << c.blockChannels << " in block, sum "
                                           << c.monoSum);
        DelayModule d (48000.0, c.preparedChannels, n);
        auto& m = *d.module;
        m.pingPongOn = true;
        m.pingPongMonoSum = c.monoSum;

        juce::Random random (5);
        juce::AudioBuffer<double> block (c.blockChannels, n);
        moduletest::fillRandom (block, random);
        m.process (block);

        EXPECT_EQ (block.getNumChannels(), c.blockChannels);
        EXPECT_EQ (m.offsetLineL.inPoint, (size_t) n);
        EXPECT_EQ (m.offsetLineR.inPoint, c.blockChannels >= 2 ? (size_t) n : 0u);
        EXPECT_EQ (m.pingPongLine.inPoint, c.pingPongRuns ? (size_t) n : 0u);

        if (c.blockChannels == 2)
        {
            // The cores keep the last input they were given (scaled): equal only after the mono sum.
            const bool summed = c.pingPongRuns && c.monoSum;
            EXPECT_EQ (m.bbdL.inputScaled == m.bbdR.inputScaled, summed);
        }
    }
}

TEST (K482DelayModule, ZeroOffsetsStillDelayOneSample)
{
    DelayModule d (48000.0, 2, 512);
    auto& m = *d.module;

    // The shortest offset the processor ever sets, for an offset of 0 %.
    m.offsetLineL.setDelay (1.0);
    m.offsetLineR.setDelay (1.0);

    juce::AudioBuffer<double> buffer (2, 512);
    for (int settle = 0; settle < 40; ++settle)
    {
        buffer.clear();
        m.processStkDelay (m.offsetLineL, buffer, 0);
        m.processStkDelay (m.offsetLineR, buffer, 1);
    }

    buffer.clear();
    buffer.setSample (0, 0, 1.0);
    buffer.setSample (1, 0, 1.0);
    m.processStkDelay (m.offsetLineL, buffer, 0);
    m.processStkDelay (m.offsetLineR, buffer, 1);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (buffer.getSample (ch, 0), 0.0, 1e-9) << ch;
        EXPECT_NEAR (buffer.getSample (ch, 1), 1.0, 1e-9) << ch;
        EXPECT_NEAR (buffer.getSample (ch, 2), 0.0, 1e-9) << ch;
    }
}

// The reset empties the module's three lines at the audio thread's next block. Each ring holds
// 18 s, so that block does not sweep them: it sounds exactly as if they had been emptied at once,
// also while the delays grow back over what was written before the reset.
TEST (K482DelayModule, ResetEmptiesTheModuleLinesAtTheNextBlockWithoutSweepingThem)
{
    constexpr int n = 256;
    DelayModule lazy (48000.0, 2, n), instant (48000.0, 2, n);
    juce::Random random (7);
    juce::AudioBuffer<double> input (2, n), a (2, n), b (2, n);

    auto both = [&] (auto&& fn) {
        fn (*lazy.module);
        fn (*instant.module);
    };
    auto setDelays = [&] (double offset, double pingPong) {
        both ([=] (K_482& m) {
            m.offsetLineL.setDelay (offset);
            m.offsetLineR.setDelay (offset * 0.5);
            m.pingPongLine.setDelay (pingPong);
        });
    };
    auto run = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            moduletest::fillRandom (input, random);
            a.makeCopyOf (input);
            b.makeCopyOf (input);
            lazy.module->process (a);
            instant.module->process (b);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < n; ++s)
                    ASSERT_EQ (a.getSample (ch, s), b.getSample (ch, s)) << "channel " << ch << ", sample " << s;
        }
    };

    both ([] (K_482& m) {
        m.pingPongOn = true;
    });
    setDelays (300.0, 700.0);
    run (40);

    both ([] (K_482& m) {
        m.resetBuffer();
    });
    for (auto* core : { &lazy.module->bbdL, &lazy.module->bbdR })
    {
        EXPECT_EQ (core->regen.load(), 0.0);
        EXPECT_EQ (core->amount.load(), 0.0);
        EXPECT_EQ (core->clipAmount.load(), 0.0f);
    }
    EXPECT_NE (lazy.module->offsetLineL.inputs[0], 0.0) << "a block may be running: the lines are left to the audio thread";

    for (auto* line : { &instant.module->offsetLineL, &instant.module->offsetLineR, &instant.module->pingPongLine })
        line->clear();

    run (1);
    EXPECT_NE (lazy.module->offsetLineL.inputs[0], 0.0) << "the reset block swept the ring";

    setDelays (9000.0, 20000.0); // glide back over samples from before the reset
    run (120);
}

// A core whose signal is not finite (as an overflow once left it) starts afresh at the next reset;
// a healthy core keeps its delay line and sounds through the reset as before.
TEST (K482DelayModule, ResetStartsAfreshOnlyACoreWhoseSignalIsNotFinite)
{
    constexpr int n = 256;
    DelayModule d (48000.0, 2, n);
    auto& m = *d.module;
    juce::Random random (5);
    juce::AudioBuffer<double> block (2, n);

    auto run = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            moduletest::fillRandom (block, random);
            m.process (block);
        }
    };

    run (20);
    m.bbdL.dcBlocker.state = std::numeric_limits<float>::quiet_NaN();
    run (1);
    ASSERT_FALSE (m.bbdL.signalIsFinite());

    m.resetBuffer();
    run (1);
    EXPECT_TRUE (m.bbdL.signalIsFinite());
    EXPECT_TRUE (m.bbdL.mainLine.isForgetting());
    EXPECT_FALSE (m.bbdR.mainLine.isForgetting());

    run (200);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (ch, i))) << ch << ", " << i;
}

// A reset asked for on another thread waits for the message thread; a step that fires meanwhile
// starts the steps over instead of ending the mute.
TEST (K482DelayModule, ResetFromAnotherThreadStartsTheStepsOverAtTheNextStep)
{
    DelayModule d (48000.0, 2, 512);
    auto& m = *d.module;
    m.savedRegen = 0.8f;

    m.resetBuffer();
    m.timerCallback (1);
    ASSERT_TRUE (m.isTimerRunning (2));

    std::thread ([&m] {
        m.resetBuffer();
    }).join();
    EXPECT_TRUE (m.isTimerRunning (2)) << "left as it was";

    m.timerCallback (2);
    EXPECT_EQ (m.bbdL.regen.load(), 0.0);
    EXPECT_EQ (m.bbdL.clipAmount.load(), 0.0f);
    EXPECT_TRUE (m.isTimerRunning (1));
    EXPECT_FALSE (m.isTimerRunning (2));
    EXPECT_FALSE (m.startRequestedReset());

    m.stopTimer (1);
}

// Reset, reset again before the first step, then a "Regen" change: the change ends the mute at
// once, the first step mutes again and the restore brings back the latest settings. The steps
// are driven by hand, so that no result depends on when a loaded machine fires a timer.
TEST (K482DelayModule, ResetStepsFollowTheLastResetAndRestoreTheLatestSettings)
{
    DelayModule d (48000.0, 2, 512);
    auto& m = *d.module;
    m.savedRegen = 0.8f;
    m.savedTexture = 0.5f;

    m.resetBuffer();
    m.resetBuffer();
    EXPECT_EQ (m.bbdL.regen.load(), 0.0);
    EXPECT_EQ (m.getTimerInterval (1), K_482::resetStepMs);
    EXPECT_FALSE (m.isTimerRunning (2));

    // What parameter handling does for a "Regen" of 4.
    for (auto* core : { &m.bbdL, &m.bbdR })
        core->regen = 0.4 * 0.25;
    m.savedRegen = 0.4f;

    m.timerCallback (7); // not one of the module's steps
    EXPECT_EQ (m.bbdL.regen.load(), 0.4 * 0.25);

    m.timerCallback (1);
    for (auto* core : { &m.bbdL, &m.bbdR })
    {
        EXPECT_EQ (core->regen.load(), 0.0);
        EXPECT_EQ (core->clipAmount.load(), 0.0f);
    }
    EXPECT_FALSE (m.isTimerRunning (1));
    EXPECT_EQ (m.getTimerInterval (2), K_482::resetStepMs);

    m.timerCallback (2);
    for (auto* core : { &m.bbdL, &m.bbdR })
    {
        EXPECT_EQ (core->clipAmount.load(), 1.0f);
        EXPECT_DOUBLE_EQ (core->regen.load(), (double) 0.4f * 0.25);
        EXPECT_DOUBLE_EQ (core->amount.load(), 0.5);
    }

    EXPECT_FALSE (m.isTimerRunning (1));
    EXPECT_FALSE (m.isTimerRunning (2));
}
