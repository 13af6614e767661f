#include "dsp/MSIIR.h"

#include <benchmark/benchmark.h>

// Stereo low-pass with gliding coefficients: the cost per sample frame (both channels).
static void BM_MSIIRProcess (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    MSIIR filter (MSIIR::lowPass);
    filter.frequency[0] = filter.frequency[1] = 2500.0f;
    filter.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });

    juce::AudioBuffer<double> buffer (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextDouble() - 0.5);

    bool high = false;
    for (auto _ : state)
    {
        // Keep the coefficients moving, as a swept cutoff would.
        filter.frequency[0] = filter.frequency[1] = (high = ! high) ? 4000.0f : 1500.0f;
        filter.updateCoefficients();
        filter.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_MSIIRProcess)->Arg (64)->Arg (512);
