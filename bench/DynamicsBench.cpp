#include <benchmark/benchmark.h>

#include "dsp/MCompressor.h"

#include <cmath>
#include <vector>

// Cost of one ducker sample, with a key that crosses the threshold so every branch is taken.
static void BM_MCompressorProcessSample (benchmark::State& state)
{
    MCompressor<double> c;
    c.prepare ({ 48000.0, 512, 1 });
    c.setKnee (2.0);
    c.setAttack (70.0);
    c.setRelease (200.0);
    c.setThreshold (-20.0);
    c.setRatio (4.0);
    c.setOpMode ((MCompressor<double>::OpMode) state.range (0));

    std::vector<double> key (4096);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = 0.5 * std::sin (0.002 * (double) i) * std::sin (0.0003 * (double) i);

    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (c.processSample (key[i], 0.25));
        i = (i + 1) & (key.size() - 1);
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_MCompressorProcessSample)->Arg (0)->Arg (1)->Arg (2);
