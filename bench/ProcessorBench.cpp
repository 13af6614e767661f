#include <benchmark/benchmark.h>

#include "dsp/LargeMemory.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorSupport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <random>

// The whole plug-in as a host runs it: PluginProcessor::processBlock at 48 kHz, stereo.
// Times are given as a share of the block's real-time budget (block length / sample rate):
// "mean%" and "worst%" per block. Nothing here asserts a time.

namespace
{
constexpr double benchRate = 48000.0;
constexpr double settleSeconds = 3.0;

using testsupport::setPlain;

/** Oversampling as asked, and the busy setting if asked. */
void configure (PluginProcessor& p, bool oversampling, bool busy)
{
    setPlain (p, PluginProcessor::pOsButton, oversampling ? 1.0f : 0.0f);

    if (busy)
        testsupport::applyBusySetting (p);
}

void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& random)
{
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, noise (random));
}

/** Runs the processing loop and reports the mean and worst block as a share of the budget;
    beforeBlock runs before each measured block, outside the measurement. */
void runBlocks (benchmark::State& state, PluginProcessor& processor, int blockSize, double rate = benchRate,
                const std::function<void()>& beforeBlock = {})
{
    std::mt19937 random (1);
    juce::AudioBuffer<float> input (2, blockSize), buffer (2, blockSize);
    fillNoise (input, random);
    juce::MidiBuffer midi;

    // Settle before measuring: first-time work, and the glides of the plate's lines and cutoffs,
    // which take a second or more at small blocks. The figures are those of steady processing.
    const auto settleBlocks = std::max (100, static_cast<int> (std::ceil (settleSeconds * rate / blockSize)));

    for (int i = 0; i < settleBlocks; ++i)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
    }

    double total = 0.0, worst = 0.0;

    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock();

        buffer.makeCopyOf (input, true);
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        total += seconds;
        worst = std::max (worst, seconds);
    }

    const auto budget = blockSize / rate;
    const auto blocks = static_cast<double> (state.iterations());
    state.counters["mean%"] = benchmark::Counter (blocks > 0 ? 100.0 * total / blocks / budget : 0.0, benchmark::Counter::kAvgThreads);
    state.counters["worst%"] = benchmark::Counter (100.0 * worst / budget, benchmark::Counter::kAvgThreads);
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// Arguments: block size, oversampling (0/1), busy setting (0/1).
void BM_ProcessorBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    PluginProcessor processor;
    configure (processor, state.range (1) != 0, state.range (2) != 0);
    processor.prepareToPlay (benchRate, blockSize);
    runBlocks (state, processor, blockSize);
    processor.releaseResources();
}

BENCHMARK (BM_ProcessorBlock)
    ->ArgNames ({ "block", "os", "busy" })
    ->ArgsProduct ({ { 64, 512 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);

// Eight instances, each processed on its own thread, as a host with eight tracks does on eight
// cores; the counters are per instance. Busy setting with oversampling. The instances are built
// on one thread, since each writes the Default preset when it is made.
void BM_ProcessorEightInstancesOnEightThreads (benchmark::State& state)
{
    constexpr int blockSize = 512;
    static std::array<std::unique_ptr<PluginProcessor>, 8> instances;
    static std::once_flag made;

    std::call_once (made, [] {
        for (auto& instance : instances)
        {
            instance = std::make_unique<PluginProcessor>();
            configure (*instance, true, true);
        }
    });

    auto& processor = *instances[(size_t) state.thread_index()];
    processor.prepareToPlay (benchRate, blockSize);
    runBlocks (state, processor, blockSize);
}

BENCHMARK (BM_ProcessorEightInstancesOnEightThreads)->Threads (8)->UseRealTime()->Unit (benchmark::kMicrosecond);

// The block right after a "Reset", against the block budget at 64 samples: the reset empties
// the delay module's lines, which must not cost the audio thread a dropout. Argument: sample rate.
void BM_ProcessorBlockAfterReset (benchmark::State& state)
{
    constexpr int blockSize = 64;
    const auto rate = static_cast<double> (state.range (0));
    PluginProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    auto* reset = processor.apvts.getParameter (PluginProcessor::pResetBtn);
    float next = 1.0f;

    runBlocks (state, processor, blockSize, rate, [&] {
        reset->setValueNotifyingHost (next); // every change of "Reset" resets
        next = 1.0f - next;
    });
}

BENCHMARK (BM_ProcessorBlockAfterReset)->ArgName ("rate")->Arg (48000)->Arg (96000)->Arg (192000)->Iterations (50)->Unit (benchmark::kMicrosecond);

/** Bytes the allocator has handed out (small blocks plus the large ones it maps separately), and
    the delay rings mapped beside it. */
double heapInUse()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks) + static_cast<double> (info.hblkhd) + static_cast<double> (LargeMemory::mappedBytes());
}

// Heap held by one instance after prepareToPlay at the given rate (block 512, default setting).
void BM_ProcessorMemoryPerInstance (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));

    // One instance first, so that process-wide singletons do not count against the measured one.
    {
        PluginProcessor warmUp;
        warmUp.prepareToPlay (rate, 512);
    }

    double bytes = 0.0;

    for (auto _ : state)
    {
        const auto before = heapInUse();
        auto processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay (rate, 512);
        const auto after = heapInUse();
        bytes = after - before;
        benchmark::DoNotOptimize (processor.get());
    }

    state.counters["MiB"] = bytes / (1024.0 * 1024.0);
}

BENCHMARK (BM_ProcessorMemoryPerInstance)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (1);
} // namespace

namespace
{
// What a host pays to load an instance: construction and prepareToPlay at the given rate (block
// 512), the CPU time of the calling thread. The first instance of a process pays for process-wide
// set-up as well, so one runs before the measured ones; the heap goes back to the system after
// each, so that every instance gets fresh memory as a new instance in a session does.
void BM_ProcessorInstantiateAndPrepare (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    {
        PluginProcessor warmUp;
        warmUp.prepareToPlay (rate, 512);
    }

    for (auto _ : state)
    {
        auto processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay (rate, 512);
        benchmark::DoNotOptimize (processor.get());
        state.PauseTiming();
        processor.reset();
        malloc_trim (0);
        state.ResumeTiming();
    }
}

BENCHMARK (BM_ProcessorInstantiateAndPrepare)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (5)->Unit (benchmark::kMillisecond);
} // namespace
