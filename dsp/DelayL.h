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
