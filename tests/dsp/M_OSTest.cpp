/*
 * Checks M_OS, which runs a callback on an oversampled version of each buffer, writes the result
 * back, and keeps latency lines that delay a dry path by the same amount. enabled and mode choose
 * an active stage, seen in the callback getting 2^stage times the samples; updateOS publishes that
 * stage, the latency it returns and the delay of every latency line, and prepareOS sets them as
 * well. The tests pin stage and latency per mode and rate, the delay clamp, exact pass-through,
 * dry and oversampled alignment, and odd buffer shapes.
 */
#include "dsp/M_OS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
void identity (juce::dsp::AudioBlock<double>&) {}

juce::AudioBuffer<double> noise (int channels, int numSamples)
{
    juce::Random random (42);
    juce::AudioBuffer<double> b (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, random.nextDouble() - 0.5);
    return b;
}
} // namespace

TEST (M_OS, StageAndLatencyByModeAndRate)
{
    const struct
    {
        bool enabled;
        int mode;
        double rate;
        int stage;
        int latency;
    } cases[] = {
        { false, 1, 44100.0, 0, 0 },
        { true, 1, 44100.0, 1, 49 },
        { true, 1, 96000.0, 1, 49 },
        { true, 2, 44100.0, 3, 64 },
        { true, 2, 48000.0, 3, 64 },
        { true, 2, 88200.0, 2, 59 },
        { true, 2, 96000.0, 2, 59 },
        { true, 2, 50000.0, 1, 49 },
        { true, 2, 192000.0, 1, 49 },
        { true, 0, 48000.0, 0, 20 },
        { true, 7, 48000.0, 0, 0 },
        { false, 2, 44100.0, 0, 0 },
    };

    // Mode 1 gives stage 1 and 49 samples at both rates tested; mode 2 gives stage 3 at 44.1 and
    // 48 kHz, stage 2 at 88.2 and 96 kHz, and stage 1 at 50 and 192 kHz; mode 0 keeps stage 0 yet
    // reports 20; an unknown mode or disabled gives 0 and 0.
    for (const auto& c : cases)
    {
        M_OS os;
        os.enabled = c.enabled;
        os.mode = c.mode;
        os.prepareOS ({ c.rate, 256, 2 });
        const auto where = "mode " + std::to_string (c.mode) + " at " + std::to_string (c.rate);

        EXPECT_EQ (os.updateOS(), c.latency) << where;
        EXPECT_EQ (os.activeStage.load(), c.stage) << where;
        EXPECT_EQ (os.latencySamples.load(), c.latency) << where;
        // Every latency line, and each delay channel in it, must carry the reported latency.
        for (auto& line : os.latencyLines)
            for (auto& d : line.delay)
                EXPECT_EQ (d.load(), (double) c.latency) << where;

        // The callback sees factor x the block, on the stage's two channels.
        auto buffer = noise (2, 100);
        size_t seen = 0;
        os.process (buffer, [&] (juce::dsp::AudioBlock<double>& b) {
            seen += b.getNumSamples();
        });
        // 100 << stage: 100 samples at stage 0, 200 at stage 1, 800 at stage 3.
        EXPECT_EQ (seen, (size_t) (100 << c.stage)) << where;
    }
}

TEST (M_OS, LatencyBeyondTheRingIsHeldAtItsEnd)
{
    M_OS os;
    os.enabled = true;
    os.prepareOS ({ 40.0, 64, 2 });
    // At 40 Hz the reported latency stays 49, but the line's delay is held at 39, its last
    // position.
    EXPECT_EQ (os.latencySamples.load(), 49);
    EXPECT_EQ (os.latencyLines[2].delay[1].load(), 39.0);

    // Switching off returns the lines to no delay at once.
    os.enabled = false;
    // Without preparing again, disabling alone must drop the latency and the line delays to 0.
    EXPECT_EQ (os.updateOS(), 0);
    EXPECT_EQ (os.latencyLines[0].delay[0].load(), 0.0);
}

TEST (M_OS, FactorOneAndOffPassThroughExactly)
{
    M_OS os;
    os.prepareOS ({ 48000.0, 128, 2 });
    const auto input = noise (2, 128);

    auto viaStage = input;
    // The identity callback means any change would come from the stage itself; with these defaults
    // both paths must return the input exactly.
    os.process (viaStage, identity);
    auto viaLine = input;
    os.latencyLines[0].process (viaLine);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
        {
            ASSERT_EQ (viaStage.getSample (c, i), input.getSample (c, i));
            ASSERT_EQ (viaLine.getSample (c, i), input.getSample (c, i));
        }
}

TEST (M_OS, LatencyLinesAlignTheDryPathWithTheOversampledOne)
{
    M_OS os;
    os.enabled = true;
    os.prepareOS ({ 48000.0, 64, 2 });
    const auto latency = os.latencySamples.load();
    ASSERT_EQ (latency, 49);

    // An impulse, in blocks shorter than the latency: the dry copy comes out exactly
    // `latency` samples later, where the oversampled path peaks too.
    juce::AudioBuffer<double> wet (2, 256), dry (2, 256);
    wet.clear();
    wet.setSample (0, 3, 1.0);
    wet.setSample (1, 3, -1.0);
    dry.makeCopyOf (wet);

    for (int start = 0; start < 256; start += 64)
    {
        juce::AudioBuffer<double> w (wet.getArrayOfWritePointers(), 2, start, 64);
        juce::AudioBuffer<double> d (dry.getArrayOfWritePointers(), 2, start, 64);
        os.process (w, identity);
        os.latencyLines[0].process (d);
    }

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (dry.getSample (c, i), i == 3 + latency ? (c == 0 ? 1.0 : -1.0) : 0.0);

        const auto* w = wet.getReadPointer (c);
        const auto peak = std::max_element (w, w + 256, [] (double a, double b) {
            return std::abs (a) < std::abs (b);
        });
        // The oversampled path's largest magnitude falls on that same sample, so the two paths
        // line up when mixed.
        EXPECT_EQ ((int) (peak - w), 3 + latency);
    }
}

TEST (M_OS, OddBuffersAreSafe)
{
    M_OS os;
    os.enabled = true;
    os.prepareOS ({ 44100.0, 32, 2 });

    // Longer than the prepared block: processed in pieces, each oversampled by two.
    auto longBuffer = noise (2, 100);
    size_t seen = 0;
    os.process (longBuffer, [&] (juce::dsp::AudioBlock<double>& b) {
        seen += b.getNumSamples();
    });
    // 100 samples against a 32-sample preparation: the pieces, each doubled, add up to 200 samples
    // seen by the callback.
    EXPECT_EQ (seen, 200u);

    // Four channels: the stages hold two, so channels 2 and 3 are left untouched.
    auto wide = noise (4, 32);
    const auto before = wide;
    os.process (wide, [] (juce::dsp::AudioBlock<double>& b) {
        b.multiplyBy (0.5);
    });
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (wide.getSample (c, i), before.getSample (c, i));

    auto mono = noise (1, 32);
    // A one-channel buffer must go through without error.
    os.process (mono, identity);

    // An empty callback is the caller's error.
    EXPECT_THROW (os.process (mono, M_OS::Callback {}), std::bad_function_call);
}

TEST (M_OS, UnpreparedStageGivesAnEmptyBlockAndLeavesTheBuffer)
{
    M_OS os;
    os.enabled = true;
    // Enabled and updated, but never prepared.
    os.updateOS();
    auto buffer = noise (2, 16);
    const auto before = buffer;
    size_t calls = 0, seen = 0;
    os.process (buffer, [&] (juce::dsp::AudioBlock<double>& b) {
        ++calls;
        seen += b.getNumSamples();
    });
    // The callback still runs once, on an empty block, and the buffer keeps its samples.
    EXPECT_EQ (calls, 1u);
    EXPECT_EQ (seen, 0u);
    EXPECT_EQ (buffer.getSample (1, 7), before.getSample (1, 7));
}
