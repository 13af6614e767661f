#pragma once

#include "dsp/MSmoother.h"
#include "dsp/Stk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

    // Brings a ring that was sized but never written into memory, so that ticking through it
    // later takes no page faults; its content stays. For preparation, off the ticking thread.
    void touchRing() noexcept { inputs.touchPages(); }

    void enableSmoothing (juce::dsp::ProcessSpec newSpec);

    void clear() override;

    // Empties the line in constant time, with the same output as clear(): until the ring has been
    // written through once, every sample written before the call reads as silence. For the
    // thread that ticks the line, where clearing a long ring at once would stall it.
    void forget() noexcept;

    // Whether samples written before the last forget() are still in the ring (and read as 0).
    bool isForgetting() const noexcept { return freshSamples < inputs.size; }

    // For an owner that holds the line in locals and writes its ring itself: how many positions
    // from inPoint on still hold samples from before forget(), and, at the end, how many still do.
    size_t forgottenAhead() const noexcept { return isForgetting() ? inputs.size - freshSamples : 0; }
    void setForgottenAhead (size_t positions) noexcept { freshSamples = inputs.size - std::min (positions, inputs.size); }

    double tick (double input) noexcept
    {
        if (smoothingOn)
            calculateNewDelay (smoother.step (targetDelay));

        return writeAndRead (input);
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel) override;

    // tick for each of n samples, in place. The glide's target is read once, at the start.
    void process (double* samples, int n) noexcept;

private:
    // The fields are read into locals before the ring is written: a store through the ring
    // could otherwise alias any double of the line and force them to be read again.
    double writeAndRead (double input) noexcept
    {
        const size_t size = inputs.size;

        if (freshSamples < size)
            return writeAndReadForgetting (input);

        double* const ring = inputs.data;
        const size_t written = inPoint;
        const size_t read = outPoint;
        const double weightAt = omAlpha;
        const double weightAfter = alpha;
        double output = nextOutput;

        ring[written] = input * gain;
        inPoint = written + 1 == size ? 0 : written + 1;

        const size_t after = read + 1 == size ? 0 : read + 1;

        if (doNextOut)
        {
            output = ring[read] * weightAt + ring[after] * weightAfter;
            nextOutput = output;
        }

        lastFrame.data[0] = output;
        doNextOut = true;
        outPoint = after;
        return output;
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

    // A delay outside 0 .. ring size - 1 (or NaN): the warning, then the nearest legal delay.
    void calculateOutOfRangeDelay (double samples) noexcept;

    // Indices and positions stay far below 2^63, where the signed conversions are exact and
    // cheaper than the unsigned ones.
    static double toDouble (size_t index) noexcept { return static_cast<double> (static_cast<int64_t> (index)); }
    static size_t toIndex (double position) noexcept { return static_cast<size_t> (static_cast<int64_t> (position)); }

    // Samples written since the last forget(); the ring's size or more once nothing older is left.
    size_t freshSamples = 0;

public:
    void calculateNewDelay (double samples) noexcept
    {
        if (! readPosition (samples, inPoint, inputs.size, outPoint, alpha, omAlpha))
        {
            calculateOutOfRangeDelay (samples);
            return;
        }

        delay = samples;
    }

    // Where a line whose next write goes to inPoint reads with a delay of samples: the index and
    // the weights of the samples at it and after it. False, with nothing set, for a delay out of
    // range (below 0, above the ring size - 1, or NaN). Owners that hold a line's state in locals
    // place it through here too.
    static bool readPosition (double samples, size_t inPoint, size_t size, size_t& outPoint, double& alpha,
                              double& omAlpha) noexcept
    {
        const auto ringSize = toDouble (size);

        if (! (samples + 1.0 <= ringSize && samples >= 0.0))
            return false;

        // With the delay in range and inPoint within the ring, one wrap is enough.
        double position = toDouble (inPoint) - samples;

        if (position < 0.0)
            position += ringSize;

        // A fractional position can round up to exactly the ring size as the size is added.
        if (position >= ringSize)
            position -= ringSize;

        outPoint = toIndex (position);
        alpha = position - toDouble (outPoint);
        omAlpha = 1.0 - alpha;
        return true;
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
