/*
 * Runs the plate reverb module: setters write plate settings directly or queue requests in
 * atomics, and process() applies a pending resize and then a pending restart before the plate
 * runs. A reset mutes the decay at once; timer step 1 mutes again and starts step 2, which
 * restores the kept decay.
 */
#include "processor/K485.h"

#include <algorithm>
#include <cmath>

namespace
{
// The tank's decay for a kept decay setting.
double tankDecay (float saved)
{
    // A kept value of 1.045 (Decay 10) gives about 0.993; 0.05 (Decay 0) gives 0.0475.
    return (double) (saved * 0.95f);
}
} // namespace

K_485::K_485 (stk::Stk& context)
    : plate (context),
      requestedSize (plate.size)
{
}

K_485::~K_485()
{
    stopTimer (1);
    stopTimer (2);
}

double K_485::plateRate() const noexcept
{
    return plate.context->sampleRate / (double) plate.context->divisor;
}

void K_485::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    if (! usableRate (newSpec))
        return;

    const auto s = withAChannel (newSpec);

    spec = s;
    saturation->reset();
    plate.prepare (s);
    mixer->prepareToPlay (s);
    oversampler.prepareOS (s);
    prepareShell (s);

    applyPendingResize();
}

void K_485::applyPendingResize() noexcept
{
    // Reading and clearing in one exchange makes each request resize once; several setType calls
    // between blocks leave only the latest size.
    if (resizePending.exchange (false, std::memory_order_relaxed))
    {
        plate.size = requestedSize.load (std::memory_order_relaxed);
        plate.resize (plateRate());
    }
}

void K_485::applyPendingRestart() noexcept
{
    // A healthy plate keeps sounding through the reset; one whose signal is not finite starts
    // afresh, as nothing else would bring it back.
    if (restartPending.exchange (false, std::memory_order_relaxed) && ! plate.signalIsFinite())
        plate.forgetSignal();
}

void K_485::setType (int type)
{
    const double target = type == 1 ? 1.0 : type == 2 ? (double) 1.3f
                                                      : (double) 0.3f;

    // Compared with the requested size, so a change back before the resize still counts; gaps of
    // 0.01 or less ask for nothing.
    if (std::abs (requestedSize.load (std::memory_order_relaxed) - target) > 0.01)
    {
        // Resizing rescales every line of the plate: the audio thread does it between blocks.
        requestedSize.store (target, std::memory_order_relaxed);
        resizePending.store (true, std::memory_order_relaxed);
    }
}

void K_485::setPreDelay (float milliseconds)
{
    // Milliseconds become seconds, then samples at the plate's rate: 50 ms at 48000 Hz gives 2400
    // samples.
    const auto seconds = (double) (milliseconds / 1000.0f);
    const auto samples = plateRate() * seconds;

    plate.preDelaySeconds = seconds;
    plate.preDelayL.setDelay (samples);
    plate.preDelayR.setDelay (samples);
}

void K_485::setDamping (float hertz)
{
    plate.dampingCutoff = (double) hertz;

    plate.dampingA.setCutoff ((double) hertz);
    plate.dampingB.setCutoff ((double) hertz);
}

void K_485::setDecay (float decay)
{
    // Decay 0 to 10 maps onto 0.05 to 1.045; the unscaled value is kept so the reset's last step
    // can rebuild the same tank decay.
    const auto d = (float) ((double) decay / 10.0 * 0.995 + 0.05);
    plate.decay = tankDecay (d);
    savedDecay = d;
}

void K_485::process (juce::AudioBuffer<double>& block)
{
    applyPendingResize();
    applyPendingRestart();
    takeInput (block);

    const int channels = block.getNumChannels();
    const int n = block.getNumSamples();

    // Mono feeds one channel to both inputs and the left output; empty or wider blocks skip the
    // plate.
    if (n >= 1 && channels == 1)
    {
        auto* data = workBuffer.getWritePointer (0);
        plate.process (data, data, data, nullptr, n);
    }
    else if (n >= 1 && channels == 2)
    {
        auto* left = workBuffer.getWritePointer (0);
        auto* right = workBuffer.getWritePointer (1);
        plate.process (left, right, left, right, n);
    }

    finishWet (block);
    mixInto (block);
}

void K_485::resetBuffer()
{
    plate.decay = 0.0;
    restartPending.store (true, std::memory_order_relaxed);

    startResetSteps (resetStepMs);
}

void K_485::timerCallback (int timerId)
{
    // A reset asked for since starts the steps over, before this step could end its mute.
    if (startRequestedReset())
        return;

    if (timerId == 1)
    {
        // Muting again undoes a setDecay made since the reset began.
        plate.decay = 0.0;
        stopTimer (1);
        stopTimer (2);
        startTimer (2, resetStepMs);
    }
    else if (timerId == 2)
    {
        plate.decay = tankDecay (savedDecay.load());
        stopTimer (1);
        stopTimer (2);
    }
}
