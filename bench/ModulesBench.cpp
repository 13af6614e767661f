/*
 * Times one stereo block through each of two effect modules, for blocks of 64 and 512 samples with
 * oversampling off and on. Each benchmark builds its module on the heap and passes it to
 * setUpCommon, which sets the sample rate, prepares it, applies the oversampling flag, turns on
 * saturation and sets both duckers to duck. The benchmark then sets that module's own controls.
 * Every iteration copies the same noise block in, because process works in place.
 */
#include "processor/K482.h"
#include "processor/K485.h"

#include <benchmark/benchmark.h>

#include <memory>

// One stereo block of each effect module at 48 kHz, oversampling off (0) or on (1), with
// saturation and ducking running so that every stage of the module is in the measurement.
namespace
{
constexpr double benchRate = 48000.0;

// Seed 1 gives the same noise in every run, scaled into the range -0.25 to 0.25.
juce::AudioBuffer<double> randomBlock (int blockSize)
{
    juce::AudioBuffer<double> buffer (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, (random.nextDouble() - 0.5) * 0.5);
    return buffer;
}

template <typename Module>
void setUpCommon (Module& m, stk::Stk& context, int blockSize, bool oversampling)
{
    context.showWarnings = false;
    context.setSampleRate (benchRate);
    m.prepare ({ benchRate, (juce::uint32) blockSize, 2 });
    m.oversampler.enabled = oversampling;
    // Called after the flag is set, so the oversampler is updated with the chosen setting.
    m.oversampler.updateOS();
    m.saturation->setVolume (0.5f);
    m.duckingActive = 1;

    for (auto* ducker : { &m.duckerL, &m.duckerR })
    {
        ducker->setOpMode (MCompressor<double>::duck);
        ducker->setThreshold (-20.0);
        ducker->setRatio (4.0);
    }
}
} // namespace

static void BM_DelayModuleBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    stk::Stk context;
    context.showWarnings = false;
    auto module = std::make_unique<K_482> (context);
    auto& m = *module;
    setUpCommon (m, context, blockSize, state.range (1) != 0);

    for (auto* core : { &m.bbdL, &m.bbdR })
    {
        core->delayTime = 0.3;
        // Feedback of 0.5 scaled by 0.25, giving 0.125.
        core->regen = 0.5 * 0.25;
        core->amount = 0.5;
        core->modDepth = 0.3;
        core->noiseOn = 1.0;
        core->noiseLevelDb = -20.0f;
        core->pingPongFeedback = true;
    }
    m.pingPongOn = true;
    m.pingPongMonoSum = true;
    // 0.3 s at 48 kHz is a delay of 14,400 samples.
    m.pingPongLine.setDelay (0.3 * benchRate);
    m.offsetLineL.setDelay (1.0);
    m.offsetLineR.setDelay (100.0);
    m.setMix (0.5f);

    const auto input = randomBlock (blockSize);
    juce::AudioBuffer<double> block (2, blockSize);

    for (auto _ : state)
    {
        // The previous iteration's output is overwritten, so every measured block starts from
        // identical input.
        block.makeCopyOf (input, true);
        m.advanceMix (blockSize);
        m.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // Counted per stereo frame: 1,000 iterations at block 512 report 512,000.
    state.SetItemsProcessed (state.iterations() * blockSize);
}
// The product gives four runs: (64, 0), (64, 1), (512, 0) and (512, 1).
BENCHMARK (BM_DelayModuleBlock)->ArgNames ({ "block", "os" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });

static void BM_ReverbModuleBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    stk::Stk context;
    context.showWarnings = false;
    auto module = std::make_unique<K_485> (context);
    auto& m = *module;
    // Set before setUpCommon, so it is already in place when prepare runs.
    m.plate.effectMix = 1.0;
    setUpCommon (m, context, blockSize, state.range (1) != 0);

    m.setType (1);
    m.setPreDelay (40.0f);
    m.setDamping (8000.0f);
    m.plate.decay = 0.7;
    m.mixer->setWetMixProportion (0.5);

    const auto input = randomBlock (blockSize);
    juce::AudioBuffer<double> block (2, blockSize);

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        m.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_ReverbModuleBlock)->ArgNames ({ "block", "os" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
