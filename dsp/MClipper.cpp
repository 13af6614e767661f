/*
 * Clips every sample of every channel to plus or minus the threshold's gain, passes positive
 * samples inside the knee window through a smooth curve instead, then scales the whole buffer by
 * the output gain.
 */
#include "dsp/MClipper.h"

#include <cmath>

namespace
{
// Levels at or below -100 dB give a gain of exactly zero, so such an output gain mutes the buffer.
double dbToGain (double db)
{
    return db <= -100.0 ? 0.0 : std::pow (10.0, db / 20.0);
}
} // namespace

void MClipper::prepare (const juce::dsp::ProcessSpec&)
{
    // These values replace any threshold and knee set before prepare.
    thresholdDb = 0.0;
    kneeDb = 1.0;
}

void MClipper::process (juce::AudioBuffer<double>& buffer)
{
    buffer.setNotClear();

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    const double ceiling = dbToGain (thresholdDb);

    // The knee window: only positive samples between its edges are bent, onto a quadratic
    // Bezier through lower, corner, corner. A window without width would divide 0 by 0.
    const auto lower = (float) dbToGain (thresholdDb - kneeDb / 2.0);
    const auto upper = (float) dbToGain (thresholdDb + kneeDb / 2.0);
    const auto corner = (float) dbToGain (thresholdDb);
    const bool useWindow = softKnee && kneeDb > -100.0 && upper > lower;

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const double x = channels[ch][i];

            if (useWindow && (double) lower <= x && x <= (double) upper)
            {
                // With threshold 0 dB and knee 1 dB, lower ≈ 0.944, upper ≈ 1.059 and corner 1.0;
                // x = lower gives t = 0 and output lower, x = upper gives t = 1 and output 1.0, so
                // the curve meets the unbent signal and the ceiling.
                const auto t = (float) ((x - (double) lower) / (double) (upper - lower));
                const float a = lower + t * (corner - lower);
                channels[ch][i] = (double) (a + t * (corner - a));
            }
            else
            {
                channels[ch][i] = x > ceiling ? ceiling : (x < -ceiling ? -ceiling : x);
            }
        }
    }

    buffer.applyGain (dbToGain (outputGainDb));
}
