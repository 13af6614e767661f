#pragma once

#include "dsp/LatestUpdate.h"
#include "dsp/MDelayLine2.h"
#include "dsp/MHalfBand2x.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// Runs a callback at a multiple of the sample rate, and keeps latency lines that delay other
// signals by the oversampler's latency so that they stay aligned with it.
class M_OS
{
public:
    using Callback = std::function<void (juce::dsp::AudioBlock<double>&)>;

    M_OS();
    ~M_OS();

    // Prepares all four stages and the latency lines; the only place that allocates.
    void prepareOS (juce::dsp::ProcessSpec newSpec);

    // Picks the active stage from `enabled` and `mode` and hands its latency to the lines.
    // Allocates nothing and never waits; concurrent calls from several threads are combined,
    // and the stage follows the latest settings. Returns the latency.
    int updateOS();

    // Upsamples channels 0 and 1 of the buffer, runs the callback on the oversampled block and
    // downsamples back in place. Throws std::bad_function_call for an empty callback.
    void process (juce::AudioBuffer<double>& buffer, Callback&& callback);

    std::array<MDelayLine2, 3> latencyLines;
    std::atomic<bool> enabled { false };
    std::atomic<int> mode { 1 };
    std::atomic<int> latencySamples { 0 };
    std::array<std::unique_ptr<juce::dsp::Oversampling<double>>, 4> stages;
    std::atomic<int> activeStage { 0 };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

private:
    void selectStage();

    bool prepared = false;
    LatestUpdate stageUpdate;

    // Does stage 1's work, bit for bit as the framework would, at a fraction of its cost.
    MHalfBand2x factorTwo;

    JUCE_DECLARE_NON_COPYABLE (M_OS)
};
