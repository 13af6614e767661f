#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

// Whole-sample delay for channels 0 and 1, used to keep dry signals aligned with an
// oversampled path. The requested delays may be written from any thread; they take effect
// at the next sample.
class MDelayLine2
{
public:
    MDelayLine2() = default;

    // Sizes the ring for one second at the given sample rate and clears it. Allocates only when
    // the channel count or the ring length changes.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Delays channels 0 and 1 in place. Channels the line was not prepared for pass through.
    void process (juce::AudioBuffer<double>& buffer);

    double sampleRate = 44100.0;
    juce::AudioBuffer<double> ring;
    std::vector<int> writePos;
    std::vector<int> readPos;
    std::atomic<double> delay[2] { { 0.0 }, { 0.0 } };
    int delayInt[2] { 0, 0 };
    int ringSize = 501;
};
