#include <benchmark/benchmark.h>

#include "dsp/BBD.h"
#include "dsp/Lexicon.h"

#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Blocks run before measuring, so that the glides that follow preparation (the plate's lines
// and cutoffs, the delay time) have settled: about 3 s.
constexpr int settleBlocks = 300;

std::vector<double> noiseBlock()
{
    juce::Random random (3);
    std::vector<double> x (blockSize);
    for (auto& v : x)
        v = random.nextDouble() - 0.5;
    return x;
}
} // namespace

// One channel of the bucket-brigade core at typical settings, in blocks as the module runs it;
// counted per sample.
static void BM_BBDelaySample (benchmark::State& state)
{
    stk::Stk ctx;
    ctx.setSampleRate (rate);
    stk::BBDelay core (ctx);
    core.delayTime = 0.35;
    core.prepareBBD ({ rate, blockSize, 2 });
    core.mix = 1.0;
    core.regen = 0.31 / 10.0 * 0.25;
    core.amount = 0.044;
    core.noiseOn = 1.0;
    core.noiseLevelDb = -10.0f;
    core.modDepth = 0.0133;
    core.setLfoIncrement (0.08 * 2048.0 / rate);

    const auto input = noiseBlock();

    auto block = input;

    for (int b = 0; b < settleBlocks; ++b)
    {
        block = input;
        core.process (block.data(), blockSize);
    }

    for (auto _ : state)
    {
        block = input;
        core.process (block.data(), blockSize);
        benchmark::DoNotOptimize (block.data());
    }

    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_BBDelaySample);

// The stereo plate at the largest size, in blocks as the module runs it; counted per stereo frame.
static void BM_LexiconStereoFrame (benchmark::State& state)
{
    stk::Stk ctx;
    ctx.setSampleRate (rate);

    // Construction warns about tank lines that only the preparation makes long enough.
    ctx.showWarnings = false;
    stk::Lexicon plate (ctx);
    ctx.showWarnings = true;

    plate.effectMix = 1.0;
    plate.prepare ({ rate, blockSize, 2 });
    plate.size = static_cast<double> (1.3f);
    plate.resize (rate);
    plate.decay = 0.41 / 10.0 * 0.995 + 0.05;

    const auto input = noiseBlock();

    std::vector<double> negated (input.size()), left (input.size()), right (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        negated[i] = -input[i];

    for (int b = 0; b < settleBlocks; ++b)
        plate.process (input.data(), negated.data(), left.data(), right.data(), blockSize);

    for (auto _ : state)
    {
        plate.process (input.data(), negated.data(), left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (state.iterations() * blockSize),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_LexiconStereoFrame);
