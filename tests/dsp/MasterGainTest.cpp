/*
 * Checks MasterGain, which multiplies a buffer by a gain ramped from lastGain toward gain across
 * the block and then records gain as lastGain for the next call.
 */
#include <gtest/gtest.h>

#include "dsp/MasterGain.h"

TEST (MasterGain, RampsFromLastGainOverTheBlock)
{
    MasterGain g;
    juce::AudioBuffer<double> buffer (2, 4);

    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            buffer.setSample (ch, i, 1.0);

    g.gain = 0.5;
    g.process (buffer, 0);

    // lastGain starts at 1 here, so the step is (0.5 − 1) / 4 = −0.125: 1, 0.875, 0.75, 0.625; the
    // last sample stops one step short of 0.5.
    const double expected[] = { 1.0, 0.875, 0.75, 0.625 };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ (buffer.getSample (ch, i), expected[i]) << ch << "/" << i;
    EXPECT_EQ (g.lastGain.load(), 0.5);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            buffer.setSample (ch, i, 1.0);

    // With gain unchanged the second block is flat at 0.5.
    g.process (buffer, 4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ (buffer.getSample (ch, i), 0.5);
}

TEST (MasterGain, ClearedOrEmptyBuffersStayAsTheyAreButTheRampMovesOn)
{
    MasterGain g;

    juce::AudioBuffer<double> cleared (2, 8);
    cleared.clear();
    g.gain = 0.25;
    g.process (cleared, 8);
    // The cleared flag survives, yet lastGain still moves on to 0.25.
    EXPECT_TRUE (cleared.hasBeenCleared());
    EXPECT_EQ (g.lastGain.load(), 0.25);

    juce::AudioBuffer<double> empty (2, 0);
    g.gain = 2.0;
    g.process (empty, 0);
    EXPECT_EQ (g.lastGain.load(), 2.0);

    // The next real block starts from the gain reached, with no ramp.
    juce::AudioBuffer<double> block (1, 3);
    block.clear();
    for (int i = 0; i < 3; ++i)
        block.setSample (0, i, 1.0);
    // gain and lastGain are both 2, so every sample is exactly 2.
    g.process (block, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ (block.getSample (0, i), 2.0);
}
