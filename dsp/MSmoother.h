#pragma once

#include <cmath>
#include <cstdint>

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

// One-pole glide toward a target, with a snap so that every glide ends exactly on its target.
// The speed is relative to 44100 Hz and 256-sample blocks: at that reference the per-step
// fraction equals the clamped minimum, and it grows with the rate and the announced block size.
class MSmoother : public juce::Component
{
public:
    MSmoother() = default;

    // Keeps the stored minimum.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void prepare (const juce::dsp::ProcessSpec& spec, double newMinimum);

    double step (double target) noexcept
    {
        current = advance (current, target, coefficient, epsilon);
        return current;
    }

    // One step from value toward target with the given glide coefficient and snap threshold.
    static double advance (double value, double target, double glideCoefficient, double snap) noexcept
    {
        value = (target - value) * glideCoefficient + value;

        // Written as "not at least epsilon away" so that a NaN, once the target is valid again,
        // snaps back instead of sticking for good.
        if (! (std::abs (target - value) >= snap))
            value = target;

        return value;
    }

    double sampleRate = 44100.0;
    uint32_t blockSize = 256;
    uint32_t numChannels = 1;
    double current = 0.0;
    double minimum = 0.001;
    double coefficient = 0.001;
    double epsilon = static_cast<double> (1.0e-6f);
    double amount = static_cast<double> (0.1f);

private:
    void updateCoefficient() noexcept;
};
