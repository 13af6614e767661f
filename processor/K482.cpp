#include "processor/K482.h"

#include "dsp/Levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double noPendingMix = std::numeric_limits<double>::quiet_NaN();

// The cores' feedback for a "Regen" of 10 * r.
double coreRegen (float r)
{
    return (double) (r * 0.25f);
}
} // namespace

K_482::K_482 (stk::Stk& context)
    : bbdL (context),
      bbdR (context),
      pingPongLine (context, 0.0, 4095),
      offsetLineL (context, 0.0, 4095),
      offsetLineR (context, 0.0, 4095),
      pendingMix (noPendingMix)
{
}

K_482::~K_482()
{
    stopTimer (1);
    stopTimer (2);
}

void K_482::prepareLine (stk::DelayL& line)
{
    line.enableSmoothing (spec);
    line.setMaximumDelay ((unsigned long) ((double) bbdL.maxDelaySeconds * spec.sampleRate));
    line.touchRing();
}

void K_482::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    if (! usableRate (newSpec))
        return;

    // The cores' noise filter is read on channel 0, so every unit gets at least one channel.
    const auto s = withAChannel (newSpec);

    oversampler.prepareOS (s);

    spec = s;
    bbdL.prepareBBD (s);
    bbdR.prepareBBD (s);
    lowPass.prepare (s);
    highPass.prepare (s);

    prepareLine (pingPongLine);

    bbdL.mix = 1.0;
    bbdR.mix = 1.0;

    mixSmoother.reset (Levels::rampSteps (0.01f, s.sampleRate));
    mixSmoother.setCurrentAndTargetValue (1.0);
    pendingMix.store (noPendingMix, std::memory_order_relaxed);

    mixer->prepareToPlay (s);

    prepareLine (offsetLineL);
    prepareLine (offsetLineR);

    saturation->reset();
    prepareShell (s);
}

void K_482::setMix (float mix)
{
    if (! std::isnan (mix))
        pendingMix.store ((double) mix, std::memory_order_relaxed);
}

void K_482::setRegen (float regen)
{
    const float r = regen / 10.0f;
    bbdL.regen = coreRegen (r);
    bbdR.regen = coreRegen (r);
    savedRegen = r;
}

void K_482::applyPendingMix() noexcept
{
    const auto mix = pendingMix.exchange (noPendingMix, std::memory_order_relaxed);
    if (! std::isnan (mix))
        mixSmoother.setTargetValue (mix);
}

void K_482::applyPendingChanges() noexcept
{
    applyPendingMix();

    if (clearLinesPending.exchange (false, std::memory_order_relaxed))
    {
        // Each ring holds 18 s: emptying them outright would stall this block.
        pingPongLine.forget();
        offsetLineL.forget();
        offsetLineR.forget();

        // A healthy core keeps sounding through the reset; one whose signal is not finite starts
        // afresh, as nothing else would bring it back.
        for (auto* core : { &bbdL, &bbdR })
        {
            if (! core->signalIsFinite())
            {
                core->clearSignal();
                core->mainLine.forget();
                core->feedbackLine.forget();
            }
        }
    }
}

void K_482::advanceMix (int numSamples)
{
    applyPendingMix();
    mixSmoother.skip (std::max (numSamples, 0));
}

void K_482::processStkDelay (stk::DelayL& line, juce::AudioBuffer<double>& buffer, int channel)
{
    buffer.setNotClear();

    if (channel < 0 || channel >= buffer.getNumChannels())
        return;

    line.process (buffer.getWritePointer (channel), buffer.getNumSamples());
}

void K_482::process (juce::AudioBuffer<double>& block)
{
    applyPendingChanges();
    takeInput (block);

    const int channels = block.getNumChannels();
    const int n = block.getNumSamples();

    if (channels >= 1)
        processStkDelay (offsetLineL, workBuffer, 0);
    if (channels >= 2)
        processStkDelay (offsetLineR, workBuffer, 1);

    // Ping-pong needs two channels in the preparation as well as in the block.
    const bool pingPong = pingPongOn && spec.numChannels >= 2 && channels >= 2;

    if (pingPong && pingPongMonoSum)
    {
        auto* left = workBuffer.getWritePointer (0);
        auto* right = workBuffer.getWritePointer (1);

        for (int i = 0; i < n; ++i)
            left[i] = right[i] = (left[i] + right[i]) * 0.5;
    }

    if (channels >= 1)
        bbdL.process (workBuffer.getWritePointer (0), n);

    if (channels >= 2)
        bbdR.process (workBuffer.getWritePointer (1), n);

    if (pingPong)
        processStkDelay (pingPongLine, workBuffer, 1);

    lowPass.process (workBuffer);
    highPass.process (workBuffer);

    finishWet (block);

    mixer->setWetMixProportion (std::clamp (mixSmoother.getCurrentValue(), 0.0, 1.0));

    if (phaseFlip)
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::negate (workBuffer.getWritePointer (ch), workBuffer.getReadPointer (ch), n);

    mixInto (block);
}

void K_482::muteCores() noexcept
{
    for (auto* core : { &bbdL, &bbdR })
    {
        core->amount = 0.0;
        core->regen = 0.0;
        core->clipAmount = 0.0f;
    }
}

void K_482::resetBuffer()
{
    muteCores();

    // Another thread may be running a block through these lines: the audio thread empties them.
    clearLinesPending.store (true, std::memory_order_relaxed);

    startResetSteps (resetStepMs);
}

void K_482::timerCallback (int timerId)
{
    // A reset asked for since starts the steps over, before this step could end its mute.
    if (startRequestedReset())
        return;

    if (timerId == 1)
    {
        muteCores();
        stopTimer (1);
        stopTimer (2);
        startTimer (2, resetStepMs);
    }
    else if (timerId == 2)
    {
        const double regen = coreRegen (savedRegen.load());
        const double texture = (double) savedTexture.load();

        for (auto* core : { &bbdL, &bbdR })
        {
            core->clipAmount = 1.0f;
            core->regen = regen;
            core->amount = texture;
        }

        stopTimer (1);
        stopTimer (2);
    }
}
