/*
 * Times the saturation's per-sample rendering inside the oversampler's processing callback on a
 * stereo noise buffer, for blocks of 64 and 512 frames.
 */
#include "dsp/M_OS.h"
#include "processor/K487.h"

#include <benchmark/benchmark.h>

// Factor-2 oversampled saturation, stereo at 48 kHz: the cost per base-rate sample frame.
static void BM_OversampledSaturation (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    M_OS os;
    os.enabled = true;
    os.prepareOS ({ 48000.0, (juce::uint32) blockSize, 2 });
    K_487 saturation;
    saturation.setVolume (0.6f);

    juce::AudioBuffer<double> buffer (2, blockSize);
    // A fixed seed gives every run the same starting noise, between -0.5 and 0.5.
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextDouble() - 0.5);

    for (auto _ : state)
    {
        // The buffer is processed in place, so each iteration after the first saturates the
        // previous iteration's output.
        os.process (buffer, [&saturation] (juce::dsp::AudioBlock<double>& block) {
            const auto channels = (int) block.getNumChannels();
            for (size_t i = 0; i < block.getNumSamples(); ++i)
                for (int c = 0; c < channels; ++c)
                    saturation.renderSample (block.getChannelPointer ((size_t) c)[i], c);
        });
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Items count base-rate frames: 512 per iteration with Arg 512.
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_OversampledSaturation)->Arg (64)->Arg (512);
