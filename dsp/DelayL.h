#pragma once

#include "dsp/MSmoother.h"
#include "dsp/Stk.h"

#include <cmath>

namespace stk
{

// Ring-buffer delay line with linear interpolation. The read position trails the write position
// by the delay, and the interpolation needs the sample after it, so the ring holds the maximum
// delay + 1 samples. With smoothing on, every tick moves the delay one smoother step toward the
// last requested delay.
class DelayL : public Filter
{
public:
    DelayL (Stk& ctx, double delay = 0.0, unsigned long maxDelay = 4095);

    // With smoothing off the delay applies at once, so call it from the thread that ticks the line;
    // with smoothing on only the target is stored and any thread may call it. NaN is ignored.
    void setDelay (double samples) noexcept
    {
        if (std::isnan (samples))
            return;

        targetDelay = samples;

        if (! smoothingOn)
            calculateNewDelay (samples);
    }

    // Grows the ring (clearing all of it) when it is too small; never shrinks, and otherwise keeps
    // the delayed signal. Allocates: not while the line is being ticked.
    void setMaximumDelay (unsigned long samples);

    void enableSmoothing (juce::dsp::ProcessSpec newSpec);

    void clear() override;

    // Empties the line in constant time, with the same output as clear(): until the ring has been
    // written through once, every sample written before the call reads as silence. For the
    // thread that ticks the line, where clearing a long ring at once would stall it.
    void forget() noexcept;

    double tick (double input) noexcept
    {
        if (smoothingOn)
            calculateNewDelay (smoother.step (targetDelay));

        return writeAndRead (input);
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel) override;

private:
    double writeAndRead (double input) noexcept
    {
        if (freshSamples < inputs.size)
            return writeAndReadForgetting (input);

        inputs[inPoint++] = input * gain;

        if (inPoint == inputs.size)
            inPoint = 0;

        if (doNextOut)
        {
            const auto next = (outPoint + 1 == inputs.size) ? 0 : outPoint + 1;
            nextOutput = inputs[outPoint] * omAlpha + inputs[next] * alpha;
        }

        lastFrame[0] = nextOutput;
        doNextOut = true;

        if (++outPoint == inputs.size)
            outPoint = 0;

        return nextOutput;
    }

    // writeAndRead while samples from before forget() are still in the ring: those read as 0.
    double writeAndReadForgetting (double input) noexcept
    {
        const auto size = inputs.size;
        const auto written = inPoint;
        inputs[inPoint++] = input * gain;
        ++freshSamples;

        if (inPoint == size)
            inPoint = 0;

        auto sampleAt = [&] (size_t p) {
            const auto age = written >= p ? written - p : written + size - p;
            return age < freshSamples ? inputs[p] : 0.0;
        };

        if (doNextOut)
        {
            const auto next = (outPoint + 1 == size) ? 0 : outPoint + 1;
            nextOutput = sampleAt (outPoint) * omAlpha + sampleAt (next) * alpha;
        }

        lastFrame[0] = nextOutput;
        doNextOut = true;

        if (++outPoint == size)
            outPoint = 0;

        return nextOutput;
    }

    // Samples written since the last forget(); the ring's size or more once nothing older is left.
    size_t freshSamples = 0;

public:
    void calculateNewDelay (double samples) noexcept
    {
        const auto ringSize = static_cast<double> (inputs.size);
        double readPosition;

        if (samples + 1.0 > ringSize)
        {
            context->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::Warning);
            readPosition = static_cast<double> (inPoint + 1);
            delay = ringSize - 1.0;
        }
        else if (! (samples >= 0.0)) // NaN clamps to zero too
        {
            context->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::Warning);
            readPosition = static_cast<double> (inPoint);
            delay = 0.0;
        }
        else
        {
            readPosition = static_cast<double> (inPoint) - samples;

            while (readPosition < 0.0)
                readPosition += ringSize;

            delay = samples;
        }

        // A fractional position can round up to exactly the ring size as the size is added.
        if (readPosition >= ringSize)
            readPosition -= ringSize;

        outPoint = static_cast<size_t> (readPosition);
        alpha = readPosition - static_cast<double> (outPoint);
        omAlpha = 1.0 - alpha;
    }

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    size_t inPoint = 0;
    size_t outPoint = 0;
    double delay = 0.0;
    double alpha = 0.0;
    double omAlpha = 1.0;
    double nextOutput = 0.0;
    bool doNextOut = true;
    MSmoother smoother;
    bool smoothingOn = false;
    RelaxedAtomic<double> targetDelay { 0.0 };
};

} // namespace stk
