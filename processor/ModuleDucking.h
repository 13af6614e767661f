#pragma once

#include "dsp/Levels.h"
#include "dsp/MCompressor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Ducking of an effect module's wet signal, keyed by the module's input, and the gain-reduction
// display it feeds. Shared by the delay and the reverb module; runs on the audio thread.
namespace ModuleDucking
{
// Ducks channel 0 of wet (and channel 1 when the key block is stereo) and returns the new
// displayed gain reduction in dB. The peak jumps up at once and falls over its ramp; the
// display follows the peak over its own ramp.
inline double duck (const juce::AudioBuffer<double>& key, juce::AudioBuffer<double>& wet,
                    MCompressor<double>& duckerL, MCompressor<double>& duckerR,
                    juce::SmoothedValue<double>& gainReduction, juce::SmoothedValue<double>& gainReductionPeak)
{
    const int n = std::min (key.getNumSamples(), wet.getNumSamples());
    const float before = Levels::level (wet);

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

    const float after = Levels::level (wet);
    const double g = (double) (Levels::toDb (before) - Levels::toDb (after));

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

} // namespace ModuleDucking
