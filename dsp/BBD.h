#pragma once

#include <atomic>

#include <juce_dsp/juce_dsp.h>

#include "dsp/DelayL.h"
#include "dsp/Iir.h"
#include "dsp/Noise.h"
#include "dsp/OnePole.h"
#include "dsp/SineWave.h"
#include "dsp/MSmoother.h"
#include "dsp/Stk.h"

namespace IBlock
{
// Soft clipper of the bucket-brigade stage, in single precision. At amount 0 it is a hard limit
// at ±1; at amount 1 it bends the signal and adds an offset of 0.125.
float bbdClip (float x, float amount) noexcept;
} // namespace IBlock

namespace stk
{

// Resonant low-pass for the core's noise: two trapezoidal integrators in a loop (the
// topology-preserving state-variable form). Inline, with its state in plain fields, so that the
// core can hold it in locals for a block.
struct NoiseLowPass
{
    // Sets the coefficients for the rate and clears the state.
    void prepare (double sampleRate, double cutoffHz, double resonance) noexcept;

    // The state after one input and the low-pass output it gives.
    static double step (double g, double h, double gPlusDamping, double& s1, double& s2, double x) noexcept
    {
        const double high = h * (x - s1 * gPlusDamping - s2);
        const double band = high * g + s1;
        s1 = high * g + band;
        const double low = band * g + s2;
        s2 = band * g + low;
        return low;
    }

    double process (double x) noexcept { return step (g, h, g + damping, s1, s2, x); }

    double g = 0.0;       // integrator gain: tan (pi fc / fs)
    double damping = 0.0; // 1 / resonance
    double h = 1.0;       // 1 / (1 + damping g + g^2)
    double s1 = 0.0, s2 = 0.0;
};

// One channel of the bucket-brigade delay: compressor, anti-aliasing filter, clipper and
// signal-dependent noise, a gliding and swept delay, reconstruction filters, expander, DC blocker
// and a feedback path with an optional second line for ping-pong.
//
// The control fields are written by parameter handling on any thread and read by tick on the
// audio thread; each is a relaxed atomic. A change of the filter set is handed to the audio thread.
class BBDelay
{
public:
    explicit BBDelay (Stk& context);
    virtual ~BBDelay() = default;

    BBDelay (const BBDelay&) = delete;
    BBDelay& operator= (const BBDelay&) = delete;

    // Allocates: call only while no audio is processed. Starts the signal afresh: both lines and
    // every state of the signal path are cleared (the settings and their glides are kept).
    void prepareBBD (juce::dsp::ProcessSpec spec);

    // Clears every state of the signal path but the lines' content: the filters, followers, DC
    // blocker, noise filter and the loop's last values. For the audio thread too.
    void clearSignal() noexcept;

    // Whether every state of the signal path is a finite number.
    bool signalIsFinite() const noexcept;

    // Asks for the filter set chosen by bbdType. The audio thread loads it (clearing the three
    // filter states) before its next tick, so a half-loaded set never runs.
    void setBBDFilters();

    double tick (double input) noexcept;

    // tick for every sample of a block, in place. Settings written from other threads while the
    // block runs apply from the next block.
    void process (double* samples, int n) noexcept;

    // The increment of the modulation oscillator in table samples per sample: the rate of lfo.
    void setLfoIncrement (double increment) noexcept { lfo.rate = increment; }
    double getLfoIncrement() const noexcept { return lfo.rate; }

    RelaxedAtomic<int> bbdType { 0 };
    float minDelaySeconds = 0.001f;
    float maxDelaySeconds = 18.0f;
    double sampleRate = 44100.0;
    RelaxedAtomic<double> delayTime { 0.5 };
    RelaxedAtomic<double> mix { 0.5 };
    RelaxedAtomic<double> regen { 0.2 };
    double maxDelaySamples;
    DelayL mainLine;
    DelayL feedbackLine;
    double delaySeconds = 0.0;
    Iir antiAliasFilter;
    Iir reconstructionFilter;
    Iir postFilter;
    Iir compressorFollower;
    Iir expanderFollower;
    Noise noise;
    double inputScaled = 0.0;
    double dcBlocked = 0.0;
    double compressorPrevious = 1.0;
    double stageValue = 0.0;
    double delayedValue = 0.0;
    double reconstructed = 0.0;
    double feedback = 0.0;
    RelaxedAtomic<double> amount { 1.0 };
    SineWave lfo;
    RelaxedAtomic<double> lfoRate { 1.0 };
    RelaxedAtomic<double> modDepth { 0.0 };
    OnePoleHP dcBlocker;
    OnePoleLP delayGlide;
    RelaxedAtomic<double> noiseOn { 0.0 };
    RelaxedAtomic<float> noiseLevelDb { 0.0f };
    RelaxedAtomic<bool> pingPongFeedback { false };
    double prevOut = -101.0;
    RelaxedAtomic<float> clipAmount { 1.0f };
    NoiseLowPass noiseFilter;
    MSmoother depthSmoother;
    MSmoother amountSmoother;
    MSmoother regenSmoother;
    MSmoother delaySmoother;
    MSmoother clipSmoother;

private:
    // process's block, with every filter and line held in locals; while a line holds samples from
    // before its forget(), forgetting is true and they read as silence.
    template <bool forgetting>
    void runInLocals (double* samples, int n) noexcept;

    void loadFilterSet (int type);
    void prepareNoiseFilter (double rate) noexcept;

    std::atomic<bool> filterSetPending { false };

    // The noise gain depends on the level alone; it is recomputed only when the level changes.
    float noiseGainDb = 0.0f;
    float noiseGain = 1.0f;
};

} // namespace stk
