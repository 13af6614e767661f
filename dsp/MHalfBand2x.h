#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Factor-2 up- and downsampling through the framework's half-band equiripple FIR, for up to two
// channels, giving the framework's factor-2 stage's output bit for bit: the same coefficients,
// latency and state, and the same double operations in the same order for every output sample.
// It exists because the framework's stage spends most of its time shifting its whole state by
// one input sample per sample; here the recent input lies in one contiguous line, only the state
// taps that can ever be non-zero are read, and the two channels are computed side by side, each
// in its own SIMD lane with its own sequential sum.
class MHalfBand2x
{
public:
    static constexpr size_t numChannels = 2;

    MHalfBand2x();

    // Sizes everything for blocks of up to `maximumBlockSize` base-rate samples and resets.
    // The only place that allocates.
    void prepare (size_t maximumBlockSize);

    // Clears the filter states and the oversampled buffer, as the framework's stage does.
    void reset() noexcept;

    // The framework's latency for this stage, in base-rate samples.
    double getLatencyInSamples() const noexcept;

    // Upsamples up to two channels of at most the prepared length; returns the oversampled block,
    // which always spans both channels and twice the input's length.
    juce::dsp::AudioBlock<double> processSamplesUp (const juce::dsp::AudioBlock<const double>& input) noexcept;

    // Downsamples the oversampled block back into `output` (up to two channels, at most the
    // prepared length).
    void processSamplesDown (juce::dsp::AudioBlock<double>& output) noexcept;

private:
    struct Filter
    {
        std::vector<double> taps;       // the symmetric taps that meet input samples, outermost first
        std::vector<double> tapStorage; // each of them twice, one per channel, 16-byte aligned
        double centre = 0.0;
        int order = 0;
        size_t window = 0; // input samples one output sample reads
    };

    static Filter design (double transitionWidth, double stopbandGaindB);

    Filter up, down;
    size_t centreOffset = 0; // where the upsampler's odd output reads its window
    size_t oddDelay = 0;     // base-rate samples the downsampler delays the odd phase by
    size_t maximumBlock = 0;

    // The two channels side by side, frame by frame, 16-byte aligned: the window's history
    // followed by room for one block.
    std::vector<double> upStorage, downStorage, oddStorage;
    juce::AudioBuffer<double> oversampled;

    JUCE_DECLARE_NON_COPYABLE (MHalfBand2x)
};
