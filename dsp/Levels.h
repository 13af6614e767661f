#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

// Levels in dB as the meters and gain-reduction displays measure them, and ramp lengths.
namespace Levels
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

// 20 log10 (r), at least -100; -100 for silence.
inline float toDb (float r)
{
    return r > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (r)) : -100.0f;
}

// Ramp lengths are counted in steps at the base rate; the factors are single-precision constants
// widened before the product, so 0.01 gives 440 steps at 44100 Hz.
inline int rampSteps (float seconds, double sampleRate)
{
    return (int) std::floor ((double) seconds * sampleRate);
}
} // namespace Levels
