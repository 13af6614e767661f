#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/ProcessorSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <random>

// The reverb fed a sample far beyond any signal, or left with a signal that is not finite, at
// the defaults and at random settings, through the whole processor.

namespace
{
using P = PluginProcessor;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

int at (double seconds) { return (int) (seconds * rate); }

// Seed 0: the defaults with the reverb's mix at 50 %. Any other: every parameter but Bypass and
// Reset at a random value, as automation may leave them, with the reverb on. Either way the
// reverb's input gain is at its largest, where a huge sample once overflowed the plate.
void applySetting (PluginProcessor& processor, unsigned seed)
{
    if (seed == 0)
        testsupport::setPlain (processor, P::pK485_mixSldr, 50);
    else
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);

        for (const auto& id : processor.parameterIds)
            if (id != P::pBypassBtn && id != P::pResetBtn)
                processor.apvts.getParameter (id)->setValueNotifyingHost (value (random));

        testsupport::setPlain (processor, P::pK485_powerBtn, 1);
    }

    testsupport::setPlain (processor, P::pK485_inputSldr, 6);
}

constexpr unsigned seeds[] { 0, 1, 2, 3, 4, 5 };

// Prepared, with reproducible noise in the cores.
void prepare (PluginProcessor& processor)
{
    processor.prepareToPlay (rate, blockSize);
    testsupport::seedNoise (processor);
}

// Noise at -20 dBFS on both channels.
juce::AudioBuffer<float> noise (double seconds)
{
    juce::AudioBuffer<float> b (2, at (seconds));
    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-0.1f, 0.1f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, sample (random));

    return b;
}

// Runs the input through in blocks, calling beforeBlock with each block's first sample.
juce::AudioBuffer<float> render (PluginProcessor& processor, const juce::AudioBuffer<float>& input,
                                 const std::function<void (int)>& beforeBlock = nullptr)
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        if (beforeBlock != nullptr)
            beforeBlock (start);

        const int n = std::min (blockSize, out.getNumSamples() - start);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (view, midi);
    }

    return out;
}

// The first sample from `from` on that is NaN or infinite, or -1.
int firstNonFinite (const juce::AudioBuffer<float>& b, int from)
{
    for (int i = from; i < b.getNumSamples(); ++i)
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            if (! std::isfinite (b.getSample (ch, i)))
                return i;

    return -1;
}

double rmsDb (const juce::AudioBuffer<float>& b, int from, int to)
{
    double sum = 0.0;

    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < to; ++i)
            sum += (double) b.getSample (ch, i) * (double) b.getSample (ch, i);

    return 10.0 * std::log10 (sum / (double) (b.getNumChannels() * (to - from)) + 1.0e-30);
}
} // namespace

// After the reverb's input gain, a sample at the float maximum overflowed the plate's
// single-precision stages: its output was NaN from then on, and a reset did not help. (The dry
// path passes such a sample as it is, beyond the float range where a gain raises it.)
TEST (ReverbOverload, SamplesAtTheFloatMaximumLeaveTheOutputFinite)
{
    for (const auto seed : seeds)
    {
        SCOPED_TRACE (seed);
        PluginProcessor processor;
        applySetting (processor, seed);
        prepare (processor);

        auto in = noise (2.0);
        in.setSample (0, at (0.5), std::numeric_limits<float>::max());
        in.setSample (1, at (0.5) + 100, -std::numeric_limits<float>::max());

        EXPECT_EQ (firstNonFinite (render (processor, in), at (0.6)), -1);
    }
}

// A sample far beyond any signal rings in the plate no longer than one at its input bound: at
// 1e30 the output stayed near full scale for 8 to 10 s.
TEST (ReverbOverload, AHugeSampleDiesAwayWithinSeconds)
{
    auto rendered = [] (float spike) {
        PluginProcessor processor;
        testsupport::setPlain (processor, P::pK485_mixSldr, 50);
        testsupport::setPlain (processor, P::pK485_decaySlider, 6.2f);
        prepare (processor);

        auto in = noise (7.0);
        in.setSample (0, at (1.0), spike);
        return render (processor, in);
    };

    const auto clean = rendered (0.0f);
    const auto spiked = rendered (1.0e30f);

    EXPECT_NEAR (rmsDb (spiked, at (6.0), at (7.0)), rmsDb (clean, at (6.0), at (7.0)), 1.0);
}

// A plate whose signal is not finite starts afresh at the next reset (Reset automated by the
// host, on the audio thread), so the output comes back.
TEST (ReverbOverload, ResetBringsBackAPlateWhoseSignalIsNotFinite)
{
    for (const auto seed : seeds)
    {
        SCOPED_TRACE (seed);
        PluginProcessor processor;
        applySetting (processor, seed);
        prepare (processor);

        const auto out = render (processor, noise (3.0), [&] (int start) {
            if (start == at (0.5) / blockSize * blockSize)
                processor.reverbModule->plate.dampingA.state = std::numeric_limits<double>::quiet_NaN();
            if (start == at (1.5) / blockSize * blockSize)
                testsupport::setPlain (processor, P::pResetBtn, 1);
        });

        ASSERT_NE (firstNonFinite (out, at (0.5)), -1) << "the plate's NaN reaches the output";
        EXPECT_EQ (firstNonFinite (out, at (2.0)), -1);
    }
}
