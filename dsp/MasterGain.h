#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    Block gain that ramps linearly from the previous block's gain to the new one, so that a gain
    change never clicks. Any thread may write gain; the audio thread reads it once per block.
*/
class MasterGain
{
public:
    // The second argument is unused: the ramp always spans the whole buffer.
    void process (juce::AudioBuffer<double>& buffer, int);

    float scale = 1.0f;
    std::atomic<double> gain { 1.0 };
    std::atomic<double> lastGain { 1.0 };
};
