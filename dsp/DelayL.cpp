#include "dsp/DelayL.h"

#include <cmath>
#include <limits>
#include <new>

namespace stk
{

DelayL::DelayL (Stk& ctx, double initialDelay, unsigned long maxDelay) : Filter (ctx)
{
    if (! (initialDelay >= 0.0) || maxDelay == 0)
        context->handleError ("DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!", StkError::ArgumentError);

    if (initialDelay > static_cast<double> (maxDelay))
        context->handleError ("DelayL::DelayL: maxDelay must be > than delay argument!", StkError::ArgumentError);

    if (maxDelay == std::numeric_limits<unsigned long>::max())
        throw std::bad_alloc();

    inputs.resize (maxDelay + 1, 1, 0.0);
    freshSamples = inputs.size;
    inPoint = 0;
    calculateNewDelay (initialDelay);
    doNextOut = true;
}

void DelayL::calculateOutOfRangeDelay (double samples) noexcept
{
    const auto ringSize = toDouble (inputs.size);
    double readPosition;

    if (samples + 1.0 > ringSize)
    {
        context->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::Warning);
        readPosition = toDouble (inPoint + 1);
        delay = ringSize - 1.0;
    }
    else // below zero, or NaN
    {
        context->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::Warning);
        readPosition = toDouble (inPoint);
        delay = 0.0;
    }

    if (readPosition >= ringSize)
        readPosition -= ringSize;

    outPoint = toIndex (readPosition);
    alpha = readPosition - toDouble (outPoint);
    omAlpha = 1.0 - alpha;
}

void DelayL::setMaximumDelay (unsigned long samples)
{
    if (samples == std::numeric_limits<unsigned long>::max())
        throw std::bad_alloc();

    if (samples + 1 <= inputs.size)
        return;

    inputs.resize (samples + 1, 1, 0.0);
    freshSamples = inputs.size;
}

void DelayL::enableSmoothing (juce::dsp::ProcessSpec newSpec)
{
    spec = newSpec;
    smoother.prepare (spec, static_cast<double> (0.001f));
    smoothingOn = true;
}

void DelayL::clear()
{
    inputs.fill (0.0);
    outputs.fill (0.0);
    lastFrame.fill (0.0);
    freshSamples = inputs.size;
}

void DelayL::forget() noexcept
{
    freshSamples = 0;
    outputs.fill (0.0);
    lastFrame.fill (0.0);
}

void DelayL::process (double* samples, int n) noexcept
{
    int i = 0;

    // While nothing forgotten is left in the ring, the positions, weights and glide are held in
    // locals: a store through the ring could otherwise alias them and force them to be reloaded.
    if (freshSamples >= inputs.size && doNextOut && n > 0)
    {
        double* const ring = inputs.data;
        const size_t size = inputs.size;
        const double inputGain = gain;
        const double target = targetDelay;
        const double glideCoefficient = smoother.coefficient;
        const double snap = smoother.epsilon;
        const bool gliding = smoothingOn;

        size_t written = inPoint, read = outPoint;
        double current = smoother.current, placed = delay, weightAfter = alpha, weightAt = omAlpha;
        double output = nextOutput;
        bool outOfRange = false;

        // A glide that has arrived stays on its target. Its read position at write index w is
        // w - target as rounded in double precision; while the block's positions lie in one
        // binade, not at its start, and nothing wraps, every one rounds alike: each is the one
        // before plus one, with the same weights ("in step").
        if (gliding && current == target && target >= 0.0 && target + 1.0 <= toDouble (size)
            && written + static_cast<size_t> (n) <= size)
        {
            const double first = toDouble (written) - target;
            const double last = toDouble (written + static_cast<size_t> (n) - 1) - target;

            if (first > 0.0 && std::ilogb (first) == std::ilogb (last) && first != std::scalbn (1.0, std::ilogb (first))
                && toIndex (first) + static_cast<size_t> (n) < size)
            {
                const size_t start = toIndex (first);
                weightAfter = first - toDouble (start);
                weightAt = 1.0 - weightAfter;

                for (size_t j = 0; j < static_cast<size_t> (n); ++j)
                {
                    ring[written + j] = samples[j] * inputGain;
                    output = ring[start + j] * weightAt + ring[start + j + 1] * weightAfter;
                    samples[j] = output;
                }

                written += static_cast<size_t> (n);
                written = written == size ? 0 : written;
                read = start + static_cast<size_t> (n);
                placed = target;
                i = n;
            }
        }

        for (; i < n; ++i)
        {
            if (gliding)
            {
                current = MSmoother::advance (current, target, glideCoefficient, snap);

                if (! readPosition (current, written, size, read, weightAfter, weightAt))
                {
                    outOfRange = true;
                    break;
                }

                placed = current;
            }

            ring[written] = samples[i] * inputGain;
            written = written + 1 == size ? 0 : written + 1;

            const size_t after = read + 1 == size ? 0 : read + 1;
            output = ring[read] * weightAt + ring[after] * weightAfter;
            samples[i] = output;
            read = after;
        }

        inPoint = written;
        outPoint = read;
        smoother.current = current;
        delay = placed;
        alpha = weightAfter;
        omAlpha = weightAt;
        nextOutput = output;
        lastFrame.data[0] = output;

        // This sample's glide step is taken: place the line the way its warning path does.
        if (outOfRange)
        {
            calculateOutOfRangeDelay (current);
            samples[i] = writeAndRead (samples[i]);
            ++i;
        }
    }

    for (; i < n; ++i)
        samples[i] = tick (samples[i]);
}

StkFrames& DelayL::tick (StkFrames& frames, unsigned int channel)
{
    const char* const message = "DelayL::tick(): channel and StkFrames arguments are incompatible!";
    checkChannel (frames, channel, message); // before the glide moves, as a block that fails changes nothing

    if (smoothingOn)
        calculateNewDelay (smoother.step (targetDelay));

    return tickFrames (frames, channel, message,
                       [this] (double x) {
                           return writeAndRead (x);
                       });
}

} // namespace stk
