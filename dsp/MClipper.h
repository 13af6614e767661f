#pragma once

#include <juce_dsp/juce_dsp.h>

/**
    Output clipper: cuts samples beyond the ceiling, bends positive samples near it onto a
    smooth curve when the soft knee is on, then applies the output gain. Stateless.

    The settings are written only at construction and by prepare, never during processing.
*/
class MClipper
{
public:
    MClipper() = default;
    MClipper (const MClipper&) = default;
    MClipper& operator= (const MClipper&) = default;
    virtual ~MClipper() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<double>& buffer);

    double thresholdDb = 0.0;
    double kneeDb = 10.0;
    bool softKnee = true;
    double outputGainDb = 0.0;
};
