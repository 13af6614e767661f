#pragma once

#include <array>
#include <atomic>
#include <memory>

#include <juce_dsp/juce_dsp.h>

#include "dsp/DelayL.h"
#include "dsp/Noise.h"
#include "dsp/OnePole.h"
#include "dsp/SineWave.h"
#include "dsp/MSmoother.h"
#include "dsp/Stk.h"

namespace stk
{

// Stereo plate reverb: per channel a pre-delay, input filters and four diffusing allpasses feed a
// figure-of-eight tank of two halves (swept allpass, delay, damping, swept allpass, delay), and
// fourteen taps inside the tank form the outputs. Lengths are set at a reference rate of 29761 Hz
// and scaled by the rate and the plate size. A faint noise, shaped by the left input, is added to
// the left input.
//
// The control fields are written on any thread and read by tick on the audio thread. A resize
// asked for from another thread is applied by the audio thread before its next tick.
class Lexicon : public Effect
{
public:
    explicit Lexicon (Stk& ctx);
    ~Lexicon() override;

    Lexicon (const Lexicon&) = delete;
    Lexicon& operator= (const Lexicon&) = delete;

    void sampleRateChanged (double newRate, double oldRate) override;
    void clear() override {}

    // Rescales every line, the sweep and the input and damping filters for rate and size. Takes
    // effect at the next tick; construction and rate changes apply it at once.
    void resize (double rate);

    // Allocates: call only while no audio is processed.
    void prepare (juce::dsp::ProcessSpec spec);

    // Whether every state of the signal path is a finite number: the filters, the lines' last
    // outputs and the plate's own.
    bool signalIsFinite() const noexcept;

    // Starts the signal afresh in constant time: the filters are cleared and every line forgets
    // what it holds, sounding as an emptied line (the settings and their glides are kept). For the
    // thread that ticks the plate.
    void forgetSignal() noexcept;

    // Returns the left output; lastFrame holds left and right.
    double tick (double left, double right, bool unused = false) noexcept;

    // tick for n frames: outLeft[i] becomes the left output of frame i and, unless outRight is
    // null, outRight[i] the right one. An output may be the same array as an input. Settings
    // written from other threads while the block runs apply from the next block.
    void process (const double* inLeft, const double* inRight, double* outLeft, double* outRight, int n) noexcept;

    // Base lengths in samples at the reference rate.
    static constexpr double referenceRate = 29761.0;
    static constexpr std::array<double, 4> diffuserLengths { 142.0, 107.0, 379.0, 277.0 };

    RelaxedAtomic<double> size { 1.0 };
    double scale = 1.0;
    RelaxedAtomic<double> preDelaySeconds { 0.0 };
    DelayL preDelayL;
    DelayL preDelayR;
    DelayL diffuserL[4];
    DelayL diffuserR[4];
    DelayL decayAllpassA1;
    DelayL decayAllpassA2;
    DelayL decayAllpassB1;
    DelayL decayAllpassB2;
    DelayL tankDelayA1;
    DelayL tankDelayA2;
    DelayL tankDelayB1;
    DelayL tankDelayB2;
    RelaxedAtomic<double> hpCutoff { 100.0 };
    RelaxedAtomic<double> lpCutoff { 11000.0 };
    RelaxedAtomic<double> decay { static_cast<double> (0.8f) };
    RelaxedAtomic<double> dampingCutoff { 12000.0 };
    double inputDiffusion[8] { 0.75, 0.75, 0.625, 0.625, 0.75, 0.75, 0.625, 0.625 };
    RelaxedAtomic<double> decayDiffusion1 { static_cast<double> (0.7f) };
    RelaxedAtomic<double> decayDiffusion2 { 0.5 };
    SineWave lfo1;
    double lfoCentre1 = 0.0;
    SineWave lfo2;
    double lfoCentre2 = 0.0;
    SineWave lfo3;
    double lfoCentre3 = 0.0;
    SineWave lfo4;
    double lfoCentre4 = 0.0;
    double excursion = 0.0;
    OnePoleLP inputLowPassL;
    OnePoleLP inputLowPassR;
    OnePoleHP inputHighPassL;
    OnePoleHP inputHighPassR;
    OnePoleLP dampingA;
    OnePoleLP dampingB;
    MSmoother decaySmoother;
    Noise noise;
    OnePoleLP noiseFilter;
    double noiseAmount = 1.0;
    MSmoother lowPassSmoother;
    MSmoother highPassSmoother;

private:
    struct BlockSettings;
    struct RunAhead;

    BlockSettings blockSettings() const noexcept;

    // One frame of the plate, over the lines as Lines gives them: the line objects themselves, or
    // their state held for a chunk of frames with the read positions computed ahead.
    template <typename Lines>
    double frame (Lines& lines, double left, double right, const BlockSettings& settings) noexcept;

    // Up to RunAhead's chunk of frames with the lines' read positions computed before the signal
    // runs; false, with nothing changed, where a line cannot run that way.
    bool processAhead (const double* inLeft, const double* inRight, double* outLeft, double* outRight, int n,
                       const BlockSettings& settings) noexcept;

    // Grows every line but the pre-delays to hold the longest scaled length at the rate (or the
    // context's, if higher). Allocates.
    void growLines (double rate);

    void applyResize (double rate);
    void applyPendingResize() noexcept;

    std::atomic<bool> resizePending { false };
    RelaxedAtomic<double> pendingRate { 44100.0 };

    // Tap offsets (whole samples) into the lines, from the last resize.
    std::array<long, 14> tapOffsets {};

    // The input filters' coefficients depend on the glided cutoffs alone; each is recomputed only
    // when its cutoff moved. NaN forces the next computation.
    double lastHighPassL = 0.0, lastHighPassR = 0.0, lastLowPassL = 0.0, lastLowPassR = 0.0;
    void forgetCutoffs() noexcept;

    // The eighteen lines in a fixed order, and the working state of processAhead.
    std::array<DelayL*, 18> lines;
    std::unique_ptr<RunAhead> runAhead;
};

} // namespace stk
