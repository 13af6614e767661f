#pragma once

#include "dsp/Lexicon.h"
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

// Plate reverb module: input gain, the stereo plate, saturation, output gain, ducking keyed by
// the module's input and dry/wet mix.
//
// Settings written from other threads are atomics. A plate resize asked for by setType is handed
// to the audio thread, which applies it before its next block.
class K_485 : public juce::MultiTimer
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

    // Any thread: mutes the tank feedback; two 400 ms timer steps later the decay returns.
    void resetBuffer();

    void timerCallback (int timerId) override;

    // The ducking display's current value in dB, safe to read from any thread.
    double getGainReduction() const noexcept { return gainReductionNow.load (std::memory_order_relaxed); }

    static constexpr int resetStepMs = 400;

    M_OS oversampler;
    MCompressor<double> duckerL;
    MCompressor<double> duckerR;
    stk::RelaxedAtomic<int> duckingActive { 0 };
    juce::SmoothedValue<double> gainReduction { 0.0 };
    juce::SmoothedValue<double> gainReductionPeak { 0.0 };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    stk::Lexicon plate;
    std::unique_ptr<MasterGain> inputGain;
    std::unique_ptr<MasterGain> outputGain;
    std::unique_ptr<K_487> saturation;
    std::unique_ptr<DSPMixer> mixer;
    stk::RelaxedAtomic<float> savedDecay { 0.0f };
    juce::AudioBuffer<double> workBuffer;

private:
    double plateRate() const noexcept;
    void applyPendingResize() noexcept;

    // The size the plate has, or will have once the audio thread applies a pending resize.
    std::atomic<double> requestedSize;
    std::atomic<bool> resizePending { false };
    std::atomic<double> gainReductionNow { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (K_485)
};
