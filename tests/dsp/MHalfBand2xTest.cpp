#include "dsp/MHalfBand2x.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace
{
std::uint64_t bitsOf (double x)
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Both blocks hold the same bit patterns, channel by channel.
void expectSameBits (const juce::dsp::AudioBlock<double>& ours, const juce::dsp::AudioBlock<double>& theirs,
                     size_t channels, const std::string& where)
{
    ASSERT_EQ (ours.getNumSamples(), theirs.getNumSamples()) << where;
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < ours.getNumSamples(); ++i)
            ASSERT_EQ (bitsOf (ours.getSample ((int) c, (int) i)), bitsOf (theirs.getSample ((int) c, (int) i)))
                << where << ", channel " << c << ", sample " << i;
}
} // namespace

// The framework's factor-2 equiripple stage (order 1, maximum quality, no integer latency) is the
// reference: same input, same blocks, same oversampled signal and output, bit for bit.
TEST (MHalfBand2x, MatchesTheFrameworksFactorTwoStageBitForBit)
{
    constexpr size_t maximumBlock = 128;
    juce::dsp::Oversampling<double> reference (2, 1, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
    reference.initProcessing (maximumBlock);
    MHalfBand2x stage;
    stage.prepare (maximumBlock);

    EXPECT_EQ (bitsOf (stage.getLatencyInSamples()), bitsOf (reference.getLatencyInSamples()));

    // Channels differ; a stretch of zeros, denormals, an infinity and a NaN run through both.
    constexpr int length = 3000;
    juce::AudioBuffer<double> input (2, length);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            input.setSample (c, i, (random.nextDouble() - 0.5) * (c == 0 ? 1.0 : 3.0));
    for (int i = 400; i < 700; ++i)
        input.setSample (0, i, 0.0);
    for (int i = 700; i < 760; ++i)
        input.setSample (1, i, (i % 2 == 0 ? 1.0 : -1.0) * 1.0e-310 * (i - 699));
    input.setSample (0, 1100, std::numeric_limits<double>::infinity());
    input.setSample (1, 1500, std::numeric_limits<double>::quiet_NaN());
    input.setSample (0, 1800, -0.0);

    // Uneven blocks up to the prepared size; two mono blocks leave channel 1's state behind;
    // a reset in the middle, while the NaN is still in the filters.
    const size_t blocks[] = { 1, 2, 3, 7, 8, 9, 16, 17, 128, 5, 100, 127, 64, 33, 1, 128, 128, 90, 11, 4 };
    auto ours = input;
    auto theirs = input;
    size_t start = 0;
    int round = 0;

    while (start < (size_t) length)
    {
        for (auto size : blocks)
        {
            const auto n = std::min (size, (size_t) length - start);
            if (n == 0)
                break;

            const auto channels = (round == 3 || round == 11) ? (size_t) 1 : (size_t) 2;
            const auto where = "block " + std::to_string (round) + " at " + std::to_string (start);

            if (round == 36)
            {
                stage.reset();
                reference.reset();
            }

            juce::dsp::AudioBlock<double> ourBlock (ours.getArrayOfWritePointers(), channels, start, n);
            juce::dsp::AudioBlock<double> theirBlock (theirs.getArrayOfWritePointers(), channels, start, n);

            auto ourUp = stage.processSamplesUp (ourBlock);
            auto theirUp = reference.processSamplesUp (theirBlock);
            ASSERT_EQ (ourUp.getNumChannels(), theirUp.getNumChannels());
            expectSameBits (ourUp, theirUp, 2, where + ", up");

            // Something non-linear at the oversampled rate, as the saturation would be.
            for (auto* block : { &ourUp, &theirUp })
                for (size_t c = 0; c < 2; ++c)
                    for (size_t i = 0; i < block->getNumSamples(); ++i)
                        block->getChannelPointer (c)[i] = std::tanh (1.5 * block->getChannelPointer (c)[i]);

            stage.processSamplesDown (ourBlock);
            reference.processSamplesDown (theirBlock);
            expectSameBits (ourBlock, theirBlock, channels, where + ", down");

            start += n;
            ++round;
        }
    }

    // The NaN did reach the output, and the reset cleared it again.
    int nonFinite = 0;
    for (int i = 0; i < length; ++i)
        nonFinite += std::isfinite (ours.getSample (1, i)) ? 0 : 1;
    EXPECT_GT (nonFinite, 0);
    EXPECT_TRUE (std::isfinite (ours.getSample (1, length - 1)));
}
