/*
 * Runs the whole processor through its public block processing. The fixture sets a matching input
 * and output bus and prepares the processor, sets parameters by plain value, and renders a buffer
 * in blocks, each block a view into one output buffer. Processor state carries across blocks and
 * across renders within a test, so several tests render once and discard the result before
 * measuring. Checks compare the output with a delayed, scaled copy of the input, look for
 * non-finite or subnormal samples, or read the tempo, meter and timer state the processor exposes.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/ProcessorSupport.h"

#include <cmath>
#include <random>

namespace
{
using P = PluginProcessor;

// Reports only a tempo, and none at all while bpm is zero or negative, so a test drives the host
// tempo by changing one field between blocks.
struct FakePlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm (bpm);
        return info;
    }
    double bpm = 0.0;
};

class SignalChain : public ::testing::Test
{
protected:
    // Must run before render, which splits the input by the blockSize stored here. The ASSERT only
    // ends this helper; the test body still continues after a rejected layout, with the failure
    // recorded.
    void prepare (double rate, int block, int channels = 2)
    {
        juce::AudioProcessor::BusesLayout layout;
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (rate, block);
        blockSize = block;
    }

    void set (const juce::String& id, float plainValue) { testsupport::setPlain (processor, id, plainValue); }

    /** Runs the whole signal through in blocks and returns the output. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
    {
        // The copy is the output because processBlock works in place on each view.
        juce::AudioBuffer<float> out (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            // The last block may be short: 48000 samples at 256 give 187 full blocks and one of
            // 128.
            const int n = std::min (blockSize, out.getNumSamples() - start);
            // The view points into out's channel memory at offset start, so processing writes
            // straight into out.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
            processor.processBlock (view, midi);
        }
        return out;
    }

    // The fixed seed gives identical noise on every call, so two renders of the same call see the
    // same signal.
    static juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, unsigned seed = 1)
    {
        juce::AudioBuffer<float> b (channels, samples);
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-amplitude, amplitude);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, dist (rng));
        return b;
    }

    /** Largest |out[i] - gain * in[i - delay]| over the samples where both exist. */
    static float maxError (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int delay, float gain = 1.0f, int from = 0)
    {
        float worst = 0.0f;
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = std::max (from, delay); i < out.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (out.getSample (ch, i) - gain * in.getSample (ch, i - delay)));
        return worst;
    }

    PluginProcessor processor;
    int blockSize = 512;
};
} // namespace

// Bypass must be exact, not merely close. With oversampling off the output equals the input sample
// for sample. With it on, the output is the input shifted by the reported latency once past the
// first 2048 samples.
TEST_F (SignalChain, BypassReturnsTheInputAlignedToTheReportedLatency)
{
    prepare (48000, 256);
    set (P::pBypassBtn, 1);
    const auto in = noise (2, 48000, 0.9f);

    auto out = render (in);
    EXPECT_EQ (maxError (out, in, 0), 0.0f);

    set (P::pOsButton, 1);
    const int latency = processor.getLatencySamples();
    ASSERT_EQ (latency, 147);
    out = render (in);
    EXPECT_EQ (maxError (out, in, latency, 1.0f, 2048), 0.0f);
}

// With both modules off, quiet noise passes within 1e-6. Noise far above full scale comes out with
// no sample above 1.0 in magnitude.
TEST_F (SignalChain, EmptyChainPassesTheInputAndTheClipperHoldsFullScale)
{
    prepare (44100, 512);
    set (P::pK482_powerBtn, 0);
    set (P::pK485_powerBtn, 0);

    const auto quiet = noise (2, 44100, 0.5f);
    EXPECT_LT (maxError (render (quiet), quiet, 0), 1e-6f);

    const auto loud = noise (2, 44100, 3.98f); // +12 dBFS
    const auto out = render (loud);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (out.getMagnitude (ch, 0, out.getNumSamples()), 1.0f);
}

// With pK486_mixSldr at 0, the output should be the input itself, then its negation with pPhaseBtn
// on.
TEST_F (SignalChain, DryMixPolarityAndMasterGain)
{
    prepare (48000, 128);
    set (P::pK486_mixSldr, 0);
    const auto in = noise (2, 24000, 0.5f);
    render (in); // let the mixer's ramp finish

    EXPECT_LT (maxError (render (in), in, 0), 1e-6f);

    set (P::pPhaseBtn, 1);
    EXPECT_LT (maxError (render (in), in, 0, -1.0f), 1e-6f);

    set (P::pPhaseBtn, 0);
    set (P::pMainOutSldr, 6);
    render (in); // the master gain ramps over one block
    // 6 dB of master gain is 10^(6/20), about 1.99526, hence the scale and the looser tolerance.
    EXPECT_LT (maxError (render (in), in, 0, 1.99526f), 1e-5f);
}

// In parallel, with pK482_powerBtn off and the reverb's mix at 0, both branches carry the input.
// Their sum must then line up with the latency reported under oversampling.
TEST_F (SignalChain, ParallelWithOneModuleOffStaysAligned)
{
    prepare (48000, 256);
    set (P::pOsButton, 1);
    set (P::pParalelBtn, 1);
    set (P::pK482_powerBtn, 0);
    set (P::pK485_mixSldr, 0); // the reverb module passes its own (aligned) input

    const int latency = processor.getLatencySamples();
    ASSERT_EQ (latency, 98);

    // A tone well inside the oversampler's pass band, so that only the alignment matters.
    juce::AudioBuffer<float> in (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.getNumSamples(); ++i)
            in.setSample (ch, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
    // This first pass fills the delay lines; only the second render is measured, from sample 4096.
    render (in);
    const auto out = render (in);
    // 0.5 × input + 0.5 × the reverb module's output: the input, once, at the reported latency.
    EXPECT_LT (maxError (out, in, latency, 1.0f, 4096), 2e-3f);
}

TEST_F (SignalChain, ModuleOrderAndProcessingTypeThresholds)
{
    prepare (48000, 256);

    struct Case
    {
        float order, type;
    };
    const Case cases[] = { { 0.4f, 0 }, { 0.5f, 0 }, { 0, 0.3f }, { 1, 1 } };
    for (const auto& c : cases)
    {
        // Writing the fields directly bypasses the parameters, so the processing sees values such
        // as 0.4 that lie between its steps. Only finiteness is checked.
        processor.moduleOrderValue = c.order; // automation can set values between the steps
        processor.processingTypeValue = c.type;
        const auto out = render (noise (2, 4800, 0.3f));
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (std::isfinite (out.getMagnitude (ch, 0, out.getNumSamples())));
    }
}

// One finite sample far beyond any signal, at the default settings: the delay's output was NaN
// from its first echo on, for good.
TEST_F (SignalChain, OneHugeFiniteSampleLeavesTheOutputFinite)
{
    // Both spikes are finite, one near the float limit. Every sample from 4200 on, 100 past the
    // later spike, must be finite.
    prepare (48000.0, 512);
    auto in = noise (2, 48000 * 3, 0.5f, 3);
    in.setSample (0, 4000, 1.0e30f);
    in.setSample (1, 4100, -3.0e38f);

    const auto out = render (in);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 4200; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << ch << ", " << i;
}

// The tempo is clamped: 10 bpm reads as 20 and 5000 as 3000, and bbdSyncedRate follows. A repeated
// tempo leaves bbdSyncedRate alone. A missing tempo or a null play head keeps the last value.
TEST_F (SignalChain, HostTempoIsClampedAndResyncsOnlyOnChange)
{
    prepare (48000, 64);
    FakePlayHead head;
    processor.setPlayHead (&head);
    set (P::pK482_lockToDawBtn, 1);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    head.bpm = 10;
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.hostBpm.load(), 20.0);
    EXPECT_FLOAT_EQ (processor.bbdSyncedRate.load(), 20.0f);

    head.bpm = 5000;
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.hostBpm.load(), 3000.0);
    EXPECT_FLOAT_EQ (processor.bbdSyncedRate.load(), 3000.0f);

    processor.bbdSyncedRate = -1.0f; // shows whether the same tempo resyncs again
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.bbdSyncedRate.load(), -1.0f);

    head.bpm = 0; // no tempo: keep the last one
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.hostBpm.load(), 3000.0);

    processor.setPlayHead (nullptr);
    processor.processBlock (block, midi);
    EXPECT_EQ (processor.hostBpm.load(), 3000.0);
}

// Runs on a mono layout, so only the left meters move. After every render the test calls
// timerCallback by hand, with timer 11 for the meter tick and timer 12 for the hold expiry.
TEST_F (SignalChain, MetersHoldThenFall)
{
    prepare (48000, 480, 1);
    const auto loud = noise (1, 4800, 0.5f);
    render (loud);
    processor.timerCallback (11);

    const double peak = processor.inputPeakLevelL.getCurrentValue();
    EXPECT_GT (peak, -7.0);
    EXPECT_EQ (processor.inputPeakLevelR.getCurrentValue(), -60.0); // mono: channel 1 untouched
    EXPECT_EQ (processor.outputPeakLevelR.getCurrentValue(), -60.0);

    juce::AudioBuffer<float> silence (1, 4800);
    silence.clear();
    render (silence);
    processor.timerCallback (11);
    EXPECT_EQ (processor.inputPeakLevelL.getCurrentValue(), peak); // held
    EXPECT_LT (processor.inputRmsLevelL.getCurrentValue(), peak);

    // After the hold: a 2 s fall (40 ticks of 50 ms, each worth 0.1 s of samples).
    processor.timerCallback (12);
    // Each silent render is 4800 samples, 0.1 s at 48 kHz. After 39 ticks the peak is still above
    // the floor, and the 40th brings it to -60. RMS then reads -100.
    for (int tick = 0; tick < 39; ++tick)
    {
        render (silence);
        processor.timerCallback (11);
    }
    EXPECT_GT (processor.inputPeakLevelL.getCurrentValue(), -60.0);
    render (silence);
    processor.timerCallback (11);
    EXPECT_EQ (processor.inputPeakLevelL.getCurrentValue(), -60.0);
    EXPECT_EQ (processor.inputRmsLevelL.getCurrentValue(), -100.0);

    // An empty block puts every meter at the floor.
    render (loud);
    processor.timerCallback (11);
    juce::AudioBuffer<float> empty (1, 0);
    juce::MidiBuffer midi;
    // A zero-length block must still reset the meters. It is followed by a tick that expects -60
    // for RMS as well as peak.
    processor.processBlock (empty, midi);
    processor.timerCallback (11);
    EXPECT_EQ (processor.inputRmsLevelL.getCurrentValue(), -60.0);
    EXPECT_EQ (processor.outputPeakLevelL.getCurrentValue(), -60.0);
}

// A new peak starts the one-second hold timer; its expiry lets the meter fall. The timers are
// driven by hand, so that no result depends on when a loaded machine fires them.
TEST_F (SignalChain, PeakHoldTimerStartsOnANewPeakAndExpires)
{
    prepare (48000, 480);
    // Stopping timer 11 leaves only the hand calls below to run it.
    processor.stopTimer (11);
    render (noise (2, 4800, 0.5f));
    processor.timerCallback (11);
    // The new peak has started timer 12 with a 1000 ms interval. The expired flag stays 0 until
    // that timer's callback runs.
    EXPECT_EQ (processor.getTimerInterval (12), 1000);
    EXPECT_EQ (processor.peakHoldExpiredL.load(), 0);
    processor.timerCallback (12);
    EXPECT_EQ (processor.peakHoldExpiredL.load(), 1);
}

TEST_F (SignalChain, LongBlocksAreProcessedInPieces)
{
    prepare (44100, 64);
    set (P::pK482_powerBtn, 0);
    set (P::pK485_powerBtn, 0);
    const auto in = noise (2, 1000, 0.4f);
    juce::AudioBuffer<float> out (in);
    juce::MidiBuffer midi;
    // The block is longer than the size announced in prepareToPlay, so the processor must split
    // it. With both modules off the pieces must rejoin into the input unchanged.
    processor.processBlock (out, midi); // 1000 samples after announcing 64
    EXPECT_LT (maxError (out, in, 0), 1e-6f);
}

//==============================================================================
struct StressCase
{
    // Sample rate in Hz, passed to prepare and used to size the 5 s buffers.
    double rate;
    // Block size announced in prepare and used to split each render.
    int block;
    // 1 selects mono buses, any other value stereo.
    int channels;
    bool oversampling;
};

// Test listings name the case instead of dumping its bytes.
static void PrintTo (const StressCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, block " << c.block << ", " << (c.channels == 1 ? "mono" : "stereo")
        << ", oversampling " << (c.oversampling ? "on" : "off");
}

// Reuses the SignalChain fixture, with a StressCase as the parameter.
class SignalChainStress : public SignalChain, public ::testing::WithParamInterface<StressCase>
{
};

// High regeneration, BBD noise, ducking and a long decay push feedback hardest. Five seconds of
// loud noise are followed by five of silence in the same processor. As the tails decay, no output
// sample may be non-finite or subnormal.
TEST_P (SignalChainStress, NoiseThenSilenceStaysFiniteWithoutSubnormals)
{
    const auto c = GetParam();
    prepare (c.rate, c.block, c.channels);
    set (P::pOsButton, c.oversampling ? 1.0f : 0.0f);
    set (P::pK482_regenSldr, 8);
    set (P::pK482_BBDNoiseSldr, -20);
    set (P::pDuckingModeSldr, 1);
    set (P::pK485_decaySlider, 9);

    const int seconds = 5;
    const auto in = noise (c.channels, (int) c.rate * seconds, 0.8f, 7);
    juce::AudioBuffer<float> silence (c.channels, (int) c.rate * seconds);
    silence.clear();

    // &in points to const and &silence does not. The const_cast adds const so both pointers share
    // one type in the initializer list.
    for (const juce::AudioBuffer<float>* source : { &in, const_cast<const juce::AudioBuffer<float>*> (&silence) })
    {
        const auto out = render (*source);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
        {
            const float* d = out.getReadPointer (ch);
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (d[i])) << "sample " << i;
                ASSERT_FALSE (std::fpclassify (d[i]) == FP_SUBNORMAL) << "sample " << i;
            }
        }
    }
}

// 4 rates × 6 block sizes × 2 layouts × 2 oversampling settings give 96 cases.
static std::vector<StressCase> stressCases()
{
    std::vector<StressCase> cases;
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int block : { 1, 32, 64, 512, 1000, 4096 })
            for (int channels : { 1, 2 })
                for (bool os : { false, true })
                    cases.push_back ({ rate, block, channels, os });
    return cases;
}

// Builds names such as 44100Hz_512_stereo_os, which gtest needs to be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P (AllRatesAndBlocks, SignalChainStress, ::testing::ValuesIn (stressCases()),
                          [] (const ::testing::TestParamInfo<StressCase>& test) {
                              const auto& c = test.param;
                              return std::to_string ((int) c.rate) + "Hz_" + std::to_string (c.block) + "_"
                                  + (c.channels == 1 ? "mono" : "stereo") + (c.oversampling ? "_os" : "");
                          });
