#pragma once

#include "dsp/Lexicon.h"
#include "dsp/Stk.h"
#include "processor/ModuleShell.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Plate reverb module: input gain, the stereo plate, saturation, output gain, ducking keyed by
// the module's input and dry/wet mix.
//
// Settings written from other threads are atomics. A plate resize asked for by setType, and the
// restart of a plate whose signal is not finite asked for by a reset, are handed to the audio
// thread, which applies them before its next block.
class K_485 : public ModuleShell
{
public:
    explicit K_485 (stk::Stk& context);
    ~K_485() override;

    // Allocates: call only while no block is processed.
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // Processes one block in place. Mono feeds the plate the same sample on both inputs; a block
    // with more than two channels skips the plate.
    void process (juce::AudioBuffer<double>& block);

    // 1: size 1.0, 2: size 1.3, anything else: 0.3. Only a real change resizes the plate.
    void setType (int type);
    void setPreDelay (float milliseconds);
    void setDamping (float hertz);

    // Any thread: the tank's decay for a "Decay" of 0 to 10, kept for the end of a reset.
    void setDecay (float decay);

    // Any thread: mutes the tank feedback and asks the audio thread to start afresh a plate whose
    // signal is not finite; two 400 ms timer steps later the decay returns.
    void resetBuffer();

    void timerCallback (int timerId) override;

    static constexpr int resetStepMs = 400;

    stk::Lexicon plate;
    stk::RelaxedAtomic<float> savedDecay { 0.0f };

private:
    double plateRate() const noexcept;
    void applyPendingResize() noexcept;
    void applyPendingRestart() noexcept;

    // The size the plate has, or will have once the audio thread applies a pending resize.
    std::atomic<double> requestedSize;
    std::atomic<bool> resizePending { false };
    std::atomic<bool> restartPending { false };

    JUCE_DECLARE_NON_COPYABLE (K_485)
};
