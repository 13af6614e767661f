#pragma once

#include "dsp/MCompressor.h"
#include "dsp/M_OS.h"
#include "dsp/MasterGain.h"
#include "dsp/MixUtil.h"
#include "dsp/Stk.h"
#include "processor/K487.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// What the delay and the reverb module share around their own core: the input gain, and the wet
// tail after it (saturation, the dry input aligned to the oversampling, output gain, ducking
// keyed by the module's input with its display, the dry/wet mixer). Settings written from other
// threads are atomics; the tail runs on the audio thread.
class ModuleShell : public juce::MultiTimer
{
public:
    ModuleShell();

    // The ducking display's current value in dB, safe to read from any thread.
    double getGainReduction() const noexcept { return gainReductionNow.load (std::memory_order_relaxed); }

    // Message thread: starts the reset steps that a reset on another thread asked for, the first
    // step shortened by the time the request waited. True if there was one. The processor's
    // housekeeping tick calls it, so a reset's steps keep their timing within that tick.
    bool startRequestedReset();

    M_OS oversampler;
    MCompressor<double> duckerL;
    MCompressor<double> duckerR;
    juce::SmoothedValue<double> gainReduction { 0.0 };
    juce::SmoothedValue<double> gainReductionPeak { 0.0 };
    stk::RelaxedAtomic<int> duckingActive { 0 };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::unique_ptr<MasterGain> inputGain;
    std::unique_ptr<MasterGain> outputGain;
    std::unique_ptr<K_487> saturation;
    std::unique_ptr<DSPMixer> mixer;
    juce::AudioBuffer<double> workBuffer;

protected:
    // No unit can work at a rate that is not positive: such a preparation is to be ignored.
    static bool usableRate (const juce::dsp::ProcessSpec& newSpec);

    // The process settings the units are prepared with: at least one channel.
    static juce::dsp::ProcessSpec withAChannel (juce::dsp::ProcessSpec newSpec);

    // Prepares the duckers, clears the display and sizes the work buffer for the announced block.
    void prepareShell (const juce::dsp::ProcessSpec& s);

    // Copies the block into the work buffer (its channel count and length) and applies the input gain.
    void takeInput (const juce::AudioBuffer<double>& block);

    // Saturation, then the dry block delayed by the oversampling latency, output gain and ducking.
    void finishWet (juce::AudioBuffer<double>& block);

    // The work buffer becomes the mixer's wet signal, mixed into the block.
    void mixInto (juce::AudioBuffer<double>& block);

    // Any thread: (re)starts the reset steps, timer 1 first after firstStepMs. On the message
    // thread at once; elsewhere (host automation on the audio thread) starting a timer would take
    // the timer thread's lock, so only the request is left for startRequestedReset. Telling the
    // threads apart takes no lock either.
    void startResetSteps (int firstStepMs);

private:
    void restartResetTimers (int firstStepMs);

    std::atomic<double> gainReductionNow { 0.0 };
    std::atomic<bool> resetRequested { false };
    std::atomic<int> requestedFirstStepMs { 0 };
    std::atomic<double> resetRequestedAtMs { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (ModuleShell)
};
