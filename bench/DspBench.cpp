#include <benchmark/benchmark.h>

#include "dsp/DelayL.h"

// One iteration is one sample, so the reported time is ns per sample. The delay target moves
// every 256 samples, so the line keeps gliding: every tick takes a smoother step and recomputes
// its read position.
static void BM_DelayLTickGliding (benchmark::State& state)
{
    stk::Stk ctx;
    stk::DelayL line (ctx, 0.0, 4095);
    line.enableSmoothing ({ 44100.0, 256, 1 });

    double input = 0.25;
    double target = 100.0;
    unsigned int sample = 0;

    for (auto _ : state)
    {
        if ((sample++ & 255u) == 0)
        {
            target = (target > 3000.0) ? 100.0 : target + 37.5;
            line.setDelay (target);
        }

        input = -input;
        benchmark::DoNotOptimize (line.tick (input));
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_DelayLTickGliding);
