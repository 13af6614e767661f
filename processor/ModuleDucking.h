#pragma once

#include "dsp/MCompressor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Ducking of an effect module's wet signal, keyed by the module's input, and the gain-reduction
// display it feeds. Shared by the delay and the reverb module; runs on the audio thread.
namespace ModuleDucking
{
// Mean of the channels' RMS levels; an empty buffer, or one flagged as cleared, has level 0.
inline float level (const juce::AudioBuffer<double>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    if (channels == 0 || samples == 0 || buffer.hasBeenCleared())
        return 0.0f;

    float sum = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
        sum += (float) buffer.getRMSLevel (ch, 0, samples);

    return sum / (float) channels;
}

inline float toDb (float r)
{
    return r > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (r)) : -100.0f;
}

// Ducks channel 0 of wet (and channel 1 when the key block is stereo) and returns the new
// displayed gain reduction in dB. The peak jumps up at once and falls over its ramp; the
// display follows the peak over its own ramp.
inline double duck (const juce::AudioBuffer<double>& key, juce::AudioBuffer<double>& wet,
                    MCompressor<double>& duckerL, MCompressor<double>& duckerR,
                    juce::SmoothedValue<double>& gainReduction, juce::SmoothedValue<double>& gainReductionPeak)
{
    const int n = std::min (key.getNumSamples(), wet.getNumSamples());
    const float before = level (wet);

    if (key.getNumChannels() > 0 && wet.getNumChannels() > 0)
    {
        const auto* keyL = key.getReadPointer (0);
        auto* wetL = wet.getWritePointer (0);

        const bool stereo = key.getNumChannels() == 2 && wet.getNumChannels() >= 2;
        const auto* keyR = stereo ? key.getReadPointer (1) : nullptr;
        auto* wetR = stereo ? wet.getWritePointer (1) : nullptr;

        for (int i = 0; i < n; ++i)
        {
            wetL[i] = duckerL.processSample (keyL[i], wetL[i]);

            if (stereo)
                wetR[i] = duckerR.processSample (keyR[i], wetR[i]);
        }
    }

    const float after = level (wet);
    const double g = (double) (toDb (before) - toDb (after));

    gainReductionPeak.skip (key.getNumSamples());
    gainReduction.skip (key.getNumSamples());

    double v;
    if (g > gainReductionPeak.getCurrentValue())
    {
        gainReductionPeak.setCurrentAndTargetValue (g);
        v = g;
    }
    else
    {
        gainReductionPeak.setTargetValue (g);
        v = gainReductionPeak.getCurrentValue();
    }

    gainReduction.setTargetValue (v);
    return gainReduction.getCurrentValue();
}

// Ramp lengths are counted in steps at the base rate; the factors are single-precision constants
// widened before the product, so 0.01 gives 440 steps at 44100 Hz.
inline int rampSteps (float seconds, double sampleRate)
{
    return (int) std::floor ((double) seconds * sampleRate);
}
} // namespace ModuleDucking
