/*
 * Implements the stage a module runs around its own processing: takeInput copies the host block
 * into workBuffer and applies the input gain, leaving the block itself dry; finishWet saturates
 * workBuffer, delays the dry block by the oversampling latency when oversampling is on, applies
 * the output gain and ducks workBuffer keyed by that dry block; mixInto hands workBuffer to the
 * mixer as the wet signal. The three therefore run in that order on each block, after
 * prepareShell. Reset steps asked for off the message thread are parked in atomics until
 * startRequestedReset starts them on the message thread.
 */
#include "processor/ModuleShell.h"

#include "dsp/Levels.h"
#include "processor/MessageThreadId.h"
#include "processor/ModuleDucking.h"

#include <algorithm>
#include <cmath>

ModuleShell::ModuleShell()
    : inputGain (std::make_unique<MasterGain>()),
      outputGain (std::make_unique<MasterGain>()),
      saturation (std::make_unique<K_487>()),
      mixer (std::make_unique<DSPMixer>())
{
    // Lets startResetSteps later tell the message thread from other threads through
    // MessageThreadId.
    MessageThreadId::recordIfCurrent();
}

bool ModuleShell::usableRate (const juce::dsp::ProcessSpec& newSpec)
{
    // A NaN rate fails the "> 0.0" test, since every comparison with NaN is false; isfinite
    // rejects +infinity.
    if (newSpec.sampleRate > 0.0 && std::isfinite (newSpec.sampleRate))
        return true;

    jassertfalse;
    return false;
}

juce::dsp::ProcessSpec ModuleShell::withAChannel (juce::dsp::ProcessSpec newSpec)
{
    // A spec announcing 0 channels becomes 1; 2 stays 2.
    newSpec.numChannels = std::max<juce::uint32> (newSpec.numChannels, 1);
    return newSpec;
}

void ModuleShell::prepareShell (const juce::dsp::ProcessSpec& s)
{
    duckerL.prepare (s);
    duckerR.prepare (s);

    // The display's ramp lasts 0.05 s and the peak's 0.5 s at the prepared rate, so the peak falls
    // more slowly than the display follows it.
    gainReduction.reset (Levels::rampSteps (0.05f, s.sampleRate));
    gainReduction.setCurrentAndTargetValue (0.0);
    gainReductionPeak.reset (Levels::rampSteps (0.5f, s.sampleRate));
    gainReductionPeak.setCurrentAndTargetValue (0.0);
    gainReductionNow.store (0.0, std::memory_order_relaxed);

    // Sized for the announced block, so the first blocks do not allocate.
    workBuffer.setSize ((int) s.numChannels, (int) s.maximumBlockSize, false, false, true);
    workBuffer.clear();
}

void ModuleShell::takeInput (const juce::AudioBuffer<double>& block)
{
    const int channels = block.getNumChannels();
    const int n = block.getNumSamples();

    // Follows the incoming block's channel count and length. Reallocation is avoided while the
    // block fits the memory prepareShell reserved; a larger block allocates.
    workBuffer.setSize (channels, n, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        workBuffer.copyFrom (ch, 0, block, ch, 0, n);

    // Only the copy is gained: the block stays dry, as the ducking key and the mixer's dry signal.
    inputGain->process (workBuffer, n);
}

void ModuleShell::finishWet (juce::AudioBuffer<double>& block)
{
    saturation->renderBuffer (workBuffer, oversampler);

    // The dry input must line up with the wet signal's oversampling latency.
    if (oversampler.enabled.load (std::memory_order_relaxed))
        oversampler.latencyLines[0].process (block);

    outputGain->process (workBuffer, block.getNumSamples());

    // With ducking off, gainReductionNow keeps its last value.
    if (duckingActive != 0)
        gainReductionNow.store (ModuleDucking::duck (block, workBuffer, duckerL, duckerR, gainReduction, gainReductionPeak),
                                std::memory_order_relaxed);
}

void ModuleShell::mixInto (juce::AudioBuffer<double>& block)
{
    mixer->copyToWetBuffer (workBuffer);
    mixer->processBlock (block);
}

void ModuleShell::startResetSteps (int firstStepMs)
{
    // Clearing a pending request keeps startRequestedReset from restarting timers that have just
    // been started.
    if (MessageThreadId::isCurrent())
    {
        resetRequested.store (false, std::memory_order_relaxed);
        restartResetTimers (firstStepMs);
        return;
    }

    requestedFirstStepMs.store (firstStepMs, std::memory_order_relaxed);
    resetRequestedAtMs.store (juce::Time::getMillisecondCounterHiRes(), std::memory_order_relaxed);
    // The release store publishes the two relaxed stores above to the acquire exchange in
    // startRequestedReset.
    resetRequested.store (true, std::memory_order_release);
}

bool ModuleShell::startRequestedReset()
{
    // The exchange consumes the request once; two requests before one tick start a single sequence
    // with the latest values.
    if (! resetRequested.exchange (false, std::memory_order_acquire))
        return false;

    const double waited = juce::Time::getMillisecondCounterHiRes() - resetRequestedAtMs.load (std::memory_order_relaxed);
    const int firstStepMs = requestedFirstStepMs.load (std::memory_order_relaxed);
    // Example: firstStepMs 100 after a 30 ms wait gives 70; after a 150 ms wait it is clamped to 1
    // ms.
    restartResetTimers (juce::jlimit (1, firstStepMs, firstStepMs - (int) waited));
    return true;
}

void ModuleShell::restartResetTimers (int firstStepMs)
{
    // Stopping both timers means a sequence already in progress does not carry on beside the new
    // one.
    stopTimer (1);
    stopTimer (2);
    startTimer (1, firstStepMs);
}
