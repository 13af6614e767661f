#pragma once

#include "dsp/BBD.h"
#include "dsp/DelayL.h"
#include "dsp/MSIIR.h"
#include "dsp/Stk.h"
#include "processor/ModuleShell.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Bucket-brigade delay module: input gain, per-channel offsets, optional mono sum for ping-pong,
// one core per channel, the ping-pong delay of the right channel, low- and high-pass filters,
// saturation, output gain, ducking keyed by the module's input, phase flip and dry/wet mix.
//
// Settings written from other threads are atomics. Emptying the module's own delay lines (part
// of the reset) and retargeting the mix smoother are handed to the audio thread, which applies
// them before its next block.
class K_482 : public ModuleShell
{
public:
    explicit K_482 (stk::Stk& context);
    ~K_482() override;

    // Allocates: call only while no block is processed.
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // Processes one block in place, mono or stereo; channels beyond 1 pass the cores unchanged.
    void process (juce::AudioBuffer<double>& block);

    void processStkDelay (stk::DelayL& line, juce::AudioBuffer<double>& buffer, int channel);

    // Any thread: the new target reaches mixSmoother at the audio thread's next advanceMix or block.
    void setMix (float mix);

    // Any thread: the cores' feedback for a "Regen" of 0 to 10, kept for the end of a reset.
    void setRegen (float regen);

    // Audio thread, once per block whether or not the module is powered: applies a pending mix
    // target, then advances the mix smoother by the block's length.
    void advanceMix (int numSamples);

    // Any thread: mutes the cores' feedback, texture and clipper and asks the audio thread to
    // empty the offset and ping-pong lines (and to start afresh a core whose signal is not
    // finite); two 600 ms timer steps later the settings return.
    void resetBuffer();

    void timerCallback (int timerId) override;

    static constexpr int resetStepMs = 600;

    stk::BBDelay bbdL;
    stk::BBDelay bbdR;
    stk::DelayL pingPongLine;
    stk::DelayL offsetLineL;
    stk::DelayL offsetLineR;
    stk::RelaxedAtomic<bool> pingPongOn { false };
    stk::RelaxedAtomic<bool> pingPongMonoSum { false };
    MSIIR lowPass { MSIIR::lowPass };
    MSIIR highPass { MSIIR::highPass };
    juce::SmoothedValue<double> mixSmoother { 0.0 };
    stk::RelaxedAtomic<bool> phaseFlip { false };
    stk::RelaxedAtomic<float> savedRegen { 0.0f };
    stk::RelaxedAtomic<float> savedTexture { 0.0f };

private:
    void muteCores() noexcept;
    void applyPendingMix() noexcept;
    void applyPendingChanges() noexcept;
    void prepareLine (stk::DelayL& line);

    // NaN: no new mix target waiting.
    std::atomic<double> pendingMix;
    std::atomic<bool> clearLinesPending { false };

    JUCE_DECLARE_NON_COPYABLE (K_482)
};
