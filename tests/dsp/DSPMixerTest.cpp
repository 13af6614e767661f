/*
 * Tests DSPMixer, which blends a dry block with a wet block: the wet samples go into its
 * wetBuffer, either through copyToWetBuffer or by writing wetBuffer directly, and processBlock
 * then writes the mix into the dry buffer in place. The cases check the wet proportion and its
 * clamping, the seven mixing rules at half proportion, that the dry path adds no latency, and
 * blocks longer or shorter than the prepared size. Each test builds its own mixer, so no state
 * carries from one case to the next.
 */
#include <gtest/gtest.h>

#include "dsp/MixUtil.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double rate = 44100.0;

// Every sample of every channel gets the same value, so a constant dry and wet pair mixes to one
// number that a test can predict.
void fill (juce::AudioBuffer<double>& b, double value)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, value);
}

// Mixes a dry block of 0.25 with a wet block of 1 and returns the result.
juce::AudioBuffer<double> mixConstants (DSPMixer& m, int numSamples)
{
    juce::AudioBuffer<double> dry (2, numSamples), wet (2, numSamples);
    fill (dry, 0.25);
    fill (wet, 1.0);
    // The wet block must be handed over before processBlock, which mixes into dry in place; that
    // is why the dry buffer is returned.
    m.copyToWetBuffer (wet);
    m.processBlock (dry);
    return dry;
}
} // namespace

TEST (DSPMixer, ProportionPicksDryOrWetAndIsClamped)
{
    struct Case
    {
        double proportion, expected;
    };
    // Proportions outside 0 to 1 clamp: 1.5 acts as fully wet and gives 1.0, and -0.2 acts as
    // fully dry and gives the dry 0.25.
    const Case cases[] = { { 1.0, 1.0 }, { 0.0, 0.25 }, { 1.5, 1.0 }, { -0.2, 0.25 } };

    {
        // Construction state: linear, fully wet, usable before any prepareToPlay.
        DSPMixer m;
        const auto out = mixConstants (m, 64);
        EXPECT_DOUBLE_EQ (out.getSample (0, 0), 1.0);
        EXPECT_DOUBLE_EQ (out.getSample (1, 63), 1.0);
    }

    for (const auto& tc : cases)
    {
        DSPMixer m;
        m.setWetMixProportion (tc.proportion);
        m.prepareToPlay ({ rate, 256, 2 });
        const auto out = mixConstants (m, 256);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_DOUBLE_EQ (out.getSample (ch, i), tc.expected) << tc.proportion << " " << ch << "/" << i;
    }

    // A NaN proportion leaves the previous one in force.
    DSPMixer m;
    m.setWetMixProportion (0.0);
    m.setWetMixProportion (std::numeric_limits<double>::quiet_NaN());
    m.prepareToPlay ({ rate, 256, 2 });
    // The earlier proportion of 0 still holds, so the output is the dry 0.25 unchanged.
    EXPECT_DOUBLE_EQ (mixConstants (m, 256).getSample (0, 100), 0.25);
}

TEST (DSPMixer, SevenLawsAtHalfProportion)
{
    using Rule = juce::dsp::DryWetMixingRule;
    struct Case
    {
        Rule rule;
        double sumOfGains;
    };
    // With dry and wet both 1 at proportion 0.5, the output equals the dry gain plus the wet gain:
    // linear gives 0.5 + 0.5 = 1, balanced gives 1 + 1 = 2, and the 3 dB laws give √2 ≈ 1.414.
    const Case cases[] = {
        { Rule::linear, 1.0 },
        { Rule::balanced, 2.0 },
        { Rule::sin3dB, std::sqrt (2.0) },
        { Rule::sin4p5dB, 2.0 * std::pow (0.5, 0.75) },
        { Rule::sin6dB, 1.0 },
        { Rule::squareRoot3dB, std::sqrt (2.0) },
        { Rule::squareRoot4p5dB, 2.0 * std::pow (0.5, 0.75) },
    };

    for (const auto& tc : cases)
    {
        DSPMixer m;
        m.prepareToPlay ({ rate, 1024, 2 });

        // Set while prepared, as parameter handling does: applied at the next block, then
        // smoothed by the framework over 50 ms.
        m.setMixingRule (tc.rule);
        m.setWetMixProportion (0.5);

        juce::AudioBuffer<double> dry (2, 1024);
        // Four blocks of 1024 samples at 44.1 kHz last about 93 ms, past the 50 ms smoothing, so
        // the last sample reads the settled gains.
        for (int block = 0; block < 4; ++block)
        {
            fill (dry, 1.0);
            fill (m.wetBuffer, 1.0);
            m.processBlock (dry);
        }

        EXPECT_NEAR (dry.getSample (0, 1023), tc.sumOfGains, 1e-9) << (int) tc.rule;
        EXPECT_NEAR (dry.getSample (1, 1023), tc.sumOfGains, 1e-9) << (int) tc.rule;
    }
}

TEST (DSPMixer, DryIsNotDelayed)
{
    DSPMixer m;
    m.setWetMixProportion (0.5);
    m.prepareToPlay ({ rate, 64, 2 });

    juce::AudioBuffer<double> dry (2, 64);
    dry.clear();
    dry.setSample (0, 10, 1.0);
    m.wetBuffer.clear();
    m.processBlock (dry);

    // At the linear half mix with a silent wet buffer, the impulse comes out at sample 10 scaled
    // to 0.5 and appears nowhere else.
    for (int i = 0; i < 64; ++i)
        EXPECT_DOUBLE_EQ (dry.getSample (0, i), i == 10 ? 0.5 : 0.0) << i;
}

TEST (DSPMixer, OddBlockSizesNeitherCrashNorReallocateTheWetBuffer)
{
    DSPMixer m;
    m.setWetMixProportion (0.5);
    m.prepareToPlay ({ rate, 512, 2 });

    // The storage pointer is compared after each block to show that no block size up to the
    // prepared 512 reallocates wetBuffer.
    const auto* storage = m.wetBuffer.getReadPointer (0);
    for (int n : { 100, 1, 512, 37 })
    {
        const auto out = mixConstants (m, n);
        EXPECT_EQ (m.wetBuffer.getReadPointer (0), storage) << n;
        EXPECT_EQ (out.getNumSamples(), n);
        // Linear mix at half proportion: 0.5 × 0.25 + 0.5 × 1 = 0.625.
        EXPECT_DOUBLE_EQ (out.getSample (1, n - 1), 0.625) << n;
    }

    // Blocks longer than prepared, and a spec with zero sizes, still mix every sample.
    for (juce::uint32 prepared : { 64u, 0u })
    {
        // A rate of 0, no channels and a prepared size of 64 or 0 still leave 300-sample blocks
        // mixed in full.
        m.prepareToPlay ({ 0.0, prepared, 0 });
        const auto out = mixConstants (m, 300);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
                ASSERT_DOUBLE_EQ (out.getSample (ch, i), 0.625) << prepared << " " << ch << "/" << i;
    }
}
