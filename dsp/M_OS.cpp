/*
 * Keeps four framework oversamplers of orders 0 to 3 plus a faster twofold stage; updateOS chooses
 * one from enabled, mode and the sample rate, publishes it in activeStage and retunes the latency
 * lines, and process runs the callback on that stage's upsampled copy of channels 0 and 1 before
 * downsampling in place. prepareOS must run first, with a non-zero block size.
 */
#include "dsp/M_OS.h"

#include <algorithm>

namespace
{
constexpr int stageChannels = 2;
constexpr int latencyOfFactorOne = 20;
} // namespace

M_OS::M_OS()
{
    for (size_t order = 0; order < stages.size(); ++order)
    {
        // Order n upsamples by 2^n, so factors 1, 2, 4 and 8; the flags request maximum-quality
        // filters and allow fractional latency.
        stages[order] = std::make_unique<juce::dsp::Oversampling<double>> (
            (size_t) stageChannels, order,
            juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple,
            true, false);
        stages[order]->reset();
    }
}

M_OS::~M_OS() = default;

void M_OS::prepareOS (juce::dsp::ProcessSpec newSpec)
{
    spec = newSpec;

    for (auto& stage : stages)
        stage->initProcessing ((size_t) spec.maximumBlockSize);

    factorTwo.prepare ((size_t) spec.maximumBlockSize);

    for (auto& line : latencyLines)
        line.prepare (spec);

    prepared = spec.maximumBlockSize > 0;
    updateOS();
}

int M_OS::updateOS()
{
    stageUpdate.run ([this] {
        selectStage();
    });

    return latencySamples.load (std::memory_order_relaxed);
}

void M_OS::selectStage()
{
    int stage = 0;
    int latency = 0;

    if (enabled.load (std::memory_order_relaxed))
    {
        switch (mode.load (std::memory_order_relaxed))
        {
            case 0:
                // Mode 0 runs the order-0 stage but still reports this fixed latency.
                latency = latencyOfFactorOne;
                break;
            case 1:
                stage = 1;
                break;
            case 2:
            {
                const auto rate = spec.sampleRate;
                // 44100 Hz picks the eightfold stage (352800 Hz), 96000 Hz the fourfold (384000
                // Hz), and 60000 or 192000 Hz the twofold.
                if (rate <= 48000.0)
                    stage = 3;
                else if (rate >= 88200.0 && rate <= 96000.0)
                    stage = 2;
                else
                    stage = 1;
                break;
            }
            default:
                break;
        }

        if (stage > 0)
            latency = (int) stages[(size_t) stage]->getLatencyInSamples();
    }

    activeStage.store (stage, std::memory_order_relaxed);

    // Lines are retuned only when the latency changes.
    if (latency != latencySamples.load (std::memory_order_relaxed))
    {
        for (auto& line : latencyLines)
        {
            // Kept between 0 and ringSize - 1, the longest delay a line holds.
            const auto d = latency < 0 ? 0.0 : (double) std::min (latency, line.ringSize - 1);
            line.delay[0].store (d, std::memory_order_relaxed);
            line.delay[1].store (d, std::memory_order_relaxed);
        }

        latencySamples.store (latency, std::memory_order_relaxed);
    }
}

void M_OS::process (juce::AudioBuffer<double>& buffer, Callback&& callback)
{
    if (! callback)
        throw std::bad_function_call();

    const auto active = juce::jlimit (0, 3, activeStage.load (std::memory_order_relaxed));
    auto& stage = *stages[(size_t) active];

    // Called only to mark the buffer as not cleared.
    buffer.getArrayOfWritePointers();
    juce::dsp::AudioBlock<double> whole (buffer);

    if (! prepared)
    {
        juce::dsp::AudioBlock<double> empty;
        callback (empty);
        return;
    }

    // The stages hold two channels and the prepared block size: wider buffers keep their
    // extra channels untouched, and longer ones are run in prepared-size pieces.
    auto block = whole.getSubsetChannelBlock (0, std::min ((size_t) stageChannels, whole.getNumChannels()));
    const auto chunk = (size_t) spec.maximumBlockSize;

    // A prepared size of 512 runs a 1200-sample buffer as 512, 512 and 176.
    for (size_t start = 0; start < block.getNumSamples(); start += chunk)
    {
        auto piece = block.getSubBlock (start, std::min (chunk, block.getNumSamples() - start));

        // Stage 1 runs through factorTwo, and stages[1] serves only for its latency.
        if (active == 1)
        {
            auto oversampled = factorTwo.processSamplesUp (piece);
            callback (oversampled);
            factorTwo.processSamplesDown (piece);
        }
        else
        {
            auto oversampled = stage.processSamplesUp (piece);
            callback (oversampled);
            stage.processSamplesDown (piece);
        }
    }
}
