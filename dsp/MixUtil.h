#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/**
    Dry/wet mixer with the framework's seven mixing laws and a wet buffer of its own.

    The caller fills wetBuffer (copyToWetBuffer keeps its storage), then calls processBlock
    with the dry block, which receives the mix. The dry signal is never delayed: callers align
    it themselves.

    The mixing rule and wet proportion may be set from any thread; the audio thread hands them
    to the framework's mixer at the start of the next processBlock.
*/
class DSPMixer
{
public:
    DSPMixer();
    ~DSPMixer();

    void prepareToPlay (juce::dsp::ProcessSpec spec);

    void setMixingRule (juce::dsp::DryWetMixingRule rule);
    // Clamped to 0 ... 1; a NaN proportion is ignored.
    void setWetMixProportion (double proportion);

    // Copies source into wetBuffer, reallocating only when source is larger than any block before.
    void copyToWetBuffer (const juce::AudioBuffer<double>& source);

    void processBlock (juce::AudioBuffer<double>& dry);

    juce::AudioBuffer<double> wetBuffer;
    juce::dsp::DryWetMixer<double> mixer { 0 };

private:
    void applyPendingSettings();

    std::atomic<int> pendingRule { (int) juce::dsp::DryWetMixingRule::linear };
    std::atomic<double> pendingProportion { 1.0 };
    int appliedRule = (int) juce::dsp::DryWetMixingRule::linear;
    double appliedProportion = 1.0;

    // What the framework's mixer was last prepared for: its dry store holds this many channels,
    // and its queue at least this many samples.
    int preparedChannels = 0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (DSPMixer)
};
