/*
 * Checks that processBlock on the processor itself takes nothing from the heap once warmed up,
 * over four cases: default or busy settings, series or parallel, stereo or mono, blocks of 512 or
 * 64. Each case builds a fresh processor, sets its bus layout and settings before prepareToPlay,
 * runs 50 blocks of noise, then counts allocations over 200 more.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorSupport.h"

#include <random>

// The plug-in formats' own wrappers allocate on their processing path, so the promise that
// steady-state processing never touches the heap is checked on the processor itself.

namespace
{
using testsupport::setPlain;

// The busy setting, oversampled.
void applyBusySetting (PluginProcessor& p)
{
    // The OS switch is turned on before the shared busy setting, so the busy cases are counted
    // with it on.
    setPlain (p, PluginProcessor::pOsButton, 1.0f);
    testsupport::applyBusySetting (p);
}
} // namespace

TEST (ProcessingAllocation, SteadyStateProcessBlockDoesNotAllocate)
{
    struct Case
    {
        bool busy, parallel;
        int channels, blockSize;
    };

    const Case cases[] = {
        { false, false, 2, 512 },
        { true, false, 2, 512 },
        { true, true, 2, 64 },
        { true, false, 1, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.busy ? "busy" : "default") + (c.parallel ? ", parallel" : "") + ", "
                      + juce::String (c.channels) + " channels, block " + juce::String (c.blockSize));

        PluginProcessor processor;
        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));

        if (c.busy)
            applyBusySetting (processor);

        if (c.parallel)
            setPlain (processor, PluginProcessor::pParalelBtn, 1.0f);

        processor.prepareToPlay (48000.0, c.blockSize);

        // A fixed seed feeds every run the same noise.
        std::mt19937 random (9);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        juce::MidiBuffer midi;

        auto fill = [&] {
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    buffer.setSample (ch, i, noise (random));
        };

        // Warm-up: first-time work such as starting the meters' hold timers may allocate.
        for (int block = 0; block < 50; ++block)
        {
            fill();
            processor.processBlock (buffer, midi);
        }

        std::size_t allocations = 0;

        for (int block = 0; block < 200; ++block)
        {
            fill();
            // The count opens after fill, so only processBlock's allocations are counted.
            allocation::ScopedCount count;
            processor.processBlock (buffer, midi);
            allocations += count.finish();
        }

        // The 200 counted blocks together must allocate nothing.
        EXPECT_EQ (allocations, 0u);
        processor.releaseResources();
    }
}
