/*
 * Ramps each block linearly from the previous block's target to the current one, both multiplied
 * by scale.
 */
#include "dsp/MasterGain.h"

void MasterGain::process (juce::AudioBuffer<double>& buffer, int)
{
    const double target = gain.load (std::memory_order_relaxed);
    // lastGain keeps the unscaled target, so scale is applied to both ends afresh each block.
    const auto start = (double) ((float) lastGain.load (std::memory_order_relaxed) * scale);
    const auto end = (double) ((float) target * scale);

    // applyGainRamp leaves a buffer flagged as cleared untouched.
    if (buffer.getNumChannels() > 0 && buffer.getNumSamples() > 0)
        buffer.applyGainRamp (0, buffer.getNumSamples(), start, end);

    lastGain.store (target, std::memory_order_relaxed);
}
