#include "dsp/DelayL.h"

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
