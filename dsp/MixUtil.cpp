#include "dsp/MixUtil.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int defaultChannels = 2;
constexpr int defaultBlockSize = 4096;
constexpr double defaultSampleRate = 44100.0;

constexpr int firstRule = (int) juce::dsp::DryWetMixingRule::linear;
constexpr int lastRule = (int) juce::dsp::DryWetMixingRule::squareRoot4p5dB;
} // namespace

DSPMixer::DSPMixer()
    : wetBuffer (defaultChannels, defaultBlockSize)
{
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetLatency (0.0);

    // Ready to mix before the first prepareToPlay, so an early block cannot reach an empty store.
    prepareToPlay ({ defaultSampleRate, (juce::uint32) defaultBlockSize, (juce::uint32) defaultChannels });
}

DSPMixer::~DSPMixer() = default;

void DSPMixer::prepareToPlay (juce::dsp::ProcessSpec spec)
{
    // The framework's mixer needs channels, a block size and a usable rate for its gain
    // smoothing: zero or nonsensical values fall back to the construction defaults.
    if (spec.numChannels == 0)
        spec.numChannels = (juce::uint32) defaultChannels;

    if (spec.maximumBlockSize == 0)
        spec.maximumBlockSize = (juce::uint32) defaultBlockSize;

    if (! (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate)))
        spec.sampleRate = defaultSampleRate;

    wetBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, false, true);
    wetBuffer.clear();

    // Nothing processes while preparing, so settings made before it start without a ramp.
    applyPendingSettings();
    mixer.reset();
    mixer.prepare (spec);

    preparedChannels = (int) spec.numChannels;
    preparedBlockSize = (int) spec.maximumBlockSize;
}

void DSPMixer::setMixingRule (juce::dsp::DryWetMixingRule rule)
{
    const auto value = (int) rule;

    if (value >= firstRule && value <= lastRule)
        pendingRule.store (value, std::memory_order_relaxed);
}

void DSPMixer::setWetMixProportion (double proportion)
{
    if (! std::isnan (proportion))
        pendingProportion.store (std::clamp (proportion, 0.0, 1.0), std::memory_order_relaxed);
}

void DSPMixer::copyToWetBuffer (const juce::AudioBuffer<double>& source)
{
    wetBuffer.setSize (source.getNumChannels(), source.getNumSamples(), false, false, true);

    for (int ch = 0; ch < source.getNumChannels(); ++ch)
        wetBuffer.copyFrom (ch, 0, source, ch, 0, source.getNumSamples());
}

void DSPMixer::applyPendingSettings()
{
    const auto rule = pendingRule.load (std::memory_order_relaxed);
    const auto proportion = pendingProportion.load (std::memory_order_relaxed);

    if (rule != appliedRule)
    {
        mixer.setMixingRule ((juce::dsp::DryWetMixingRule) rule);
        appliedRule = rule;
    }

    if (proportion != appliedProportion)
    {
        mixer.setWetMixProportion (proportion);
        appliedProportion = proportion;
    }
}

void DSPMixer::processBlock (juce::AudioBuffer<double>& dry)
{
    applyPendingSettings();

    dry.setNotClear();
    wetBuffer.setNotClear();

    // Both blocks should match; mix what they share and what the mixer was prepared for. Blocks
    // longer than the prepared size go through in pieces so the dry queue never overflows.
    const int numChannels = std::min ({ dry.getNumChannels(), wetBuffer.getNumChannels(), preparedChannels });
    const int numSamples = std::min (dry.getNumSamples(), wetBuffer.getNumSamples());

    if (numChannels > 0)
    {
        const auto dryBlock = juce::dsp::AudioBlock<double> (dry).getSubsetChannelBlock (0, (size_t) numChannels);
        auto wetBlock = juce::dsp::AudioBlock<double> (wetBuffer).getSubsetChannelBlock (0, (size_t) numChannels);

        for (int start = 0; start < numSamples; start += preparedBlockSize)
        {
            const auto length = (size_t) std::min (preparedBlockSize, numSamples - start);
            mixer.pushDrySamples (juce::dsp::AudioBlock<const double> (dryBlock.getSubBlock ((size_t) start, length)));
            mixer.mixWetSamples (wetBlock.getSubBlock ((size_t) start, length));
        }
    }

    if (dry.getNumChannels() != wetBuffer.getNumChannels() || dry.getNumSamples() != wetBuffer.getNumSamples())
        dry.setSize (wetBuffer.getNumChannels(), wetBuffer.getNumSamples(), false, false, true);

    for (int ch = 0; ch < wetBuffer.getNumChannels(); ++ch)
        dry.copyFrom (ch, 0, wetBuffer, ch, 0, wetBuffer.getNumSamples());
}
