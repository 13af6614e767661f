#include "dsp/MDelayLine2.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Sample i of channel c holds c * 1000 + i + 1, so every sample is distinct and non-zero.
juce::AudioBuffer<double> ramp (int channels, int numSamples, int offset = 0)
{
    juce::AudioBuffer<double> b (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, c * 1000.0 + offset + i + 1);
    return b;
}

double rampValue (int channel, int index) { return index < 0 ? 0.0 : channel * 1000.0 + index + 1; }
} // namespace

TEST (MDelayLine2, DelaysBothChannelsByWholeSamplesAcrossBlocks)
{
    for (double d : { 0.0, 1.0, 7.9, 300.0 })
    {
        MDelayLine2 line;
        line.prepare ({ 1000.0, 64, 2 });
        line.delay[0] = d;
        line.delay[1] = d;
        const auto whole = (int) d;

        int done = 0;
        for (int size : { 5, 64, 1, 333 })
        {
            auto b = ramp (2, size, done);
            line.process (b);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ (b.getSample (c, i), rampValue (c, done + i - whole)) << "delay " << d;
            done += size;
        }
        EXPECT_EQ (line.delayInt[0], whole);
    }
}

TEST (MDelayLine2, RequestedDelayIsHeldWithinTheRing)
{
    const struct
    {
        double requested;
        int used;
    } cases[] = {
        { 5000.0, 99 },
        { -4.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        MDelayLine2 line;
        line.prepare ({ 100.0, 16, 2 });
        EXPECT_EQ (line.ringSize, 100);
        line.delay[0] = c.requested;
        auto b = ramp (1, 250);
        line.process (b);
        EXPECT_EQ (line.delayInt[0], c.used);
        EXPECT_EQ (b.getSample (0, 249), rampValue (0, 249 - c.used));
    }
}

TEST (MDelayLine2, ChannelsItWasNotPreparedForPassThrough)
{
    // Prepared for one channel, fed four: channel 0 is delayed, the rest are left as they were.
    MDelayLine2 mono;
    mono.prepare ({ 1000.0, 32, 1 });
    mono.delay[0] = 3.0;
    mono.delay[1] = 3.0;
    auto b = ramp (4, 32);
    mono.process (b);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (b.getSample (0, i), rampValue (0, i - 3));
        for (int c = 1; c < 4; ++c)
            EXPECT_EQ (b.getSample (c, i), rampValue (c, i));
    }

    // A stereo line leaves channels 2 and 3 alone; a mono buffer is fine too.
    MDelayLine2 stereo;
    stereo.prepare ({ 1000.0, 32, 2 });
    stereo.delay[0] = 2.0;
    stereo.delay[1] = 2.0;
    auto wide = ramp (4, 32);
    stereo.process (wide);
    EXPECT_EQ (wide.getSample (1, 10), rampValue (1, 8));
    EXPECT_EQ (wide.getSample (2, 10), rampValue (2, 10));
    auto narrow = ramp (1, 8);
    stereo.process (narrow);

    // Never prepared: nothing to delay with, so the buffer passes unchanged.
    MDelayLine2 fresh;
    fresh.delay[0] = 10.0;
    auto untouched = ramp (2, 16);
    fresh.process (untouched);
    EXPECT_EQ (untouched.getSample (0, 5), rampValue (0, 5));
}
