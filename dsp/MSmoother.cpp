#include "dsp/MSmoother.h"

#include <algorithm>

void MSmoother::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    blockSize = spec.maximumBlockSize;
    numChannels = spec.numChannels;
    updateCoefficient();
}

void MSmoother::prepare (const juce::dsp::ProcessSpec& spec, double newMinimum)
{
    minimum = newMinimum;
    prepare (spec);
}

void MSmoother::updateCoefficient() noexcept
{
    constexpr double referenceRateTimesBlock = 44100.0 * 256.0;

    const auto fraction = static_cast<double> (static_cast<float> (std::min (amount, std::max (epsilon, minimum))));

    // A block size of 0 would freeze every glide; treat it as 1.
    const auto block = static_cast<double> (std::max<uint32_t> (blockSize, 1));

    auto c = fraction * sampleRate * block / referenceRateTimesBlock;

    // A rate that is not positive (or NaN) gives no usable speed: glide at the reference speed.
    if (! (c > 0.0))
        c = fraction;

    // Past 1 a step overshoots, and past 2 the glide diverges.
    coefficient = std::min (c, 1.0);
}
