#pragma once

#include "dsp/M_OS.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>

// Per-sample soft saturation: each sample is blended with a three-stage cubic soft clip of
// itself, in the proportion set by the amount.
class K_487
{
public:
    using RenderFunction = void (K_487::*) (double& sample, int channel);
    using CurveFunction = double (K_487::*) (double x, int channel);

    K_487();
    virtual ~K_487();

    // Sets the amount (0 to 1; 1e-4 and below count as 0) and switches to saturating for good.
    void setVolume (float volume);

    // Restores the curve; leaves the amount and the render selection alone.
    void reset();

    void cleanRender (double& sample, int channel);
    void satRender (double& sample, int channel);
    double satClipCascade (double x, int channel);

    // Processes one sample in place through the current render selection. Owners call this
    // for every sample and channel.
    void renderSample (double& sample, int channel)
    {
        (this->*(*render.load (std::memory_order_relaxed))) (sample, channel);
    }

    // Every sample index in turn, and within one index every channel: the order the curve
    // expects.
    void renderBlock (juce::dsp::AudioBlock<double>& block) noexcept
    {
        const auto channels = (int) block.getNumChannels();

        if (leavesFiniteSamplesAlone())
        {
            // Only a sample that is not finite can come out changed, so only it is rendered.
            for (int c = 0; c < channels; ++c)
            {
                auto* samples = block.getChannelPointer ((size_t) c);
                for (size_t i = 0; i < block.getNumSamples(); ++i)
                    if (! std::isfinite (samples[i]))
                        renderSample (samples[i], c);
            }
            return;
        }

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            for (int c = 0; c < channels; ++c)
                renderSample (block.getChannelPointer ((size_t) c)[i], c);
    }

    // The whole buffer, inside the oversampler while it is on, at the base rate otherwise.
    void renderBuffer (juce::AudioBuffer<double>& buffer, M_OS& oversampler)
    {
        if (oversampler.enabled.load (std::memory_order_relaxed))
        {
            oversampler.process (buffer, [this] (juce::dsp::AudioBlock<double>& oversampled) {
                renderBlock (oversampled);
            });
            return;
        }

        buffer.setNotClear();
        juce::dsp::AudioBlock<double> whole (buffer);
        renderBlock (whole);
    }

    // Clean, or saturating at amount 0, where the blend gives back every finite sample unchanged.
    bool leavesFiniteSamplesAlone() const noexcept;

    std::atomic<float> amount { 0.5f };

    // A member-function pointer is too wide to swap atomically without a lock, so the
    // selection points at one of two fixed entries instead.
    std::atomic<const RenderFunction*> render;
    CurveFunction curve = &K_487::satClipCascade;
};
