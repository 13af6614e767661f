#include "dsp/Lexicon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stk
{
namespace
{
constexpr unsigned long initialMaxDelay = 4095;
constexpr unsigned long minimumTankCapacity = 44100;
constexpr double largestPlateSize = 1.3;

// Base lengths of the tank at the reference rate.
constexpr double lengthAllpassA1 = 672.0, lengthDelayA1 = 4453.0;
constexpr double lengthAllpassA2 = 1800.0, lengthDelayA2 = 3720.0;
constexpr double lengthAllpassB1 = 908.0, lengthDelayB1 = 4217.0;
constexpr double lengthAllpassB2 = 2656.0, lengthDelayB2 = 3163.0;

// Sweep rates of 2.1, 1.97, 0.93 and 1.3 Hz on the 2048-point table.
constexpr double sweepIncrement1 = 4300.8, sweepIncrement2 = 4034.56;
constexpr double sweepIncrement3 = 1904.64, sweepIncrement4 = 2662.4;

constexpr double tapGain = 0.6;

// Tap base offsets, in the order they are summed: seven for the left output, seven for the right.
constexpr double tapBase[14] { 266.0, 2974.0, 1913.0, 1996.0, 1990.0, 187.0, 1066.0,
                               353.0, 3327.0, 1228.0, 2673.0, 2111.0, 335.0, 121.0 };

// The injected noise: its scale depends on the plate size, and it never exceeds 10^-1.5 of the
// filtered left input.
const float noiseScaleSmall = std::pow (10.0f, -4.5f);
const float noiseScaleMedium = std::pow (10.0f, -4.0f);
const float noiseScaleLarge = std::pow (10.0f, -3.5f);
const float noiseCeiling = std::pow (10.0f, -1.5f);

// One allpass stage in single precision. The line's previous output feeds forward; the line is
// ticked with the internal signal, which the taps of the allpass lines read.
inline float allpass (DelayL& line, double coefficient, double x) noexcept
{
    const auto g = static_cast<float> (coefficient);
    const auto d = static_cast<float> (line.lastFrame[0]);
    const float w = static_cast<float> (x) + g * d;
    line.tick (w);
    return d - g * w;
}

// Reads the ring offset samples behind the sample just written.
inline double tap (const DelayL& line, long offset) noexcept
{
    const auto ringSize = static_cast<long> (line.inputs.size);
    auto index = static_cast<long> (line.inPoint) - 1 - offset;

    while (index < 0)
        index += ringSize;

    return line.inputs[static_cast<size_t> (index)];
}

inline double rateOf (const Stk& context) noexcept
{
    return context.sampleRate.load() / static_cast<double> (static_cast<float> (context.divisor));
}
} // namespace

Lexicon::Lexicon (Stk& ctx)
    : Effect (ctx),
      preDelayL (ctx, 0.0, initialMaxDelay),
      preDelayR (ctx, 0.0, initialMaxDelay),
      diffuserL { DelayL (ctx, 0.0, initialMaxDelay), DelayL (ctx, 0.0, initialMaxDelay),
                  DelayL (ctx, 0.0, initialMaxDelay), DelayL (ctx, 0.0, initialMaxDelay) },
      diffuserR { DelayL (ctx, 0.0, initialMaxDelay), DelayL (ctx, 0.0, initialMaxDelay),
                  DelayL (ctx, 0.0, initialMaxDelay), DelayL (ctx, 0.0, initialMaxDelay) },
      decayAllpassA1 (ctx, 0.0, initialMaxDelay),
      decayAllpassA2 (ctx, 0.0, initialMaxDelay),
      decayAllpassB1 (ctx, 0.0, initialMaxDelay),
      decayAllpassB2 (ctx, 0.0, initialMaxDelay),
      tankDelayA1 (ctx, 0.0, initialMaxDelay),
      tankDelayA2 (ctx, 0.0, initialMaxDelay),
      tankDelayB1 (ctx, 0.0, initialMaxDelay),
      tankDelayB2 (ctx, 0.0, initialMaxDelay),
      lfo1 (ctx),
      lfo2 (ctx),
      lfo3 (ctx),
      lfo4 (ctx),
      inputLowPassL (ctx),
      inputLowPassR (ctx),
      inputHighPassL (ctx),
      inputHighPassR (ctx),
      dampingA (ctx),
      dampingB (ctx),
      noise (ctx, 0),
      noiseFilter (ctx)
{
    for (auto* f : { &inputLowPassL, &inputLowPassR, &dampingA, &dampingB, &noiseFilter })
    {
        f->coefficient = 1.0;
        f->state = 0.0;
    }

    for (auto* f : { &inputHighPassL, &inputHighPassR })
    {
        f->coefficient = 1.0f;
        f->state = 0.0f;
    }

    // The tank lines cannot hold their lengths yet and warn; prepare enlarges them.
    applyResize (rateOf (ctx));

    // After the oscillators, so that on a rate change they rescale first and this resize last.
    ctx.addSampleRateAlert (this);

    noiseFilter.coefficient = std::exp (-6283.185307179586 / ctx.sampleRate.load());
    noiseAmount = 1.0;
}

Lexicon::~Lexicon()
{
    context->removeSampleRateAlert (this);
}

void Lexicon::sampleRateChanged (double, double)
{
    // Only called while no audio is processed, so the new lengths apply at once.
    resizePending.store (false, std::memory_order_relaxed);
    applyResize (rateOf (*context));
}

void Lexicon::resize (double rate)
{
    pendingRate = rate;
    resizePending.store (true, std::memory_order_release);
}

void Lexicon::applyPendingResize() noexcept
{
    if (resizePending.load (std::memory_order_relaxed) && resizePending.exchange (false, std::memory_order_acq_rel))
        applyResize (pendingRate.load());
}

void Lexicon::applyResize (double rate)
{
    const double k = rate / referenceRate * size.load();
    scale = k;
    excursion = 8.0 * k;

    for (size_t i = 0; i < 4; ++i)
    {
        diffuserL[i].setDelay (diffuserLengths[i] * k);
        diffuserR[i].setDelay (diffuserLengths[i] * k);
    }

    decayAllpassA1.setDelay (lengthAllpassA1 * k);
    tankDelayA1.setDelay (lengthDelayA1 * k);
    decayAllpassA2.setDelay (lengthAllpassA2 * k);
    tankDelayA2.setDelay (lengthDelayA2 * k);
    decayAllpassB1.setDelay (lengthAllpassB1 * k);
    tankDelayB1.setDelay (lengthDelayB1 * k);
    decayAllpassB2.setDelay (lengthAllpassB2 * k);
    tankDelayB2.setDelay (lengthDelayB2 * k);

    const double contextRate = context->sampleRate.load();
    lfo1.rate = sweepIncrement1 / contextRate;
    lfo2.rate = sweepIncrement2 / contextRate;
    lfo3.rate = sweepIncrement3 / contextRate;
    lfo4.rate = sweepIncrement4 / contextRate;

    lfoCentre1 = lengthAllpassA1 * k;
    lfoCentre2 = lengthAllpassB1 * k;
    lfoCentre3 = lengthAllpassA2 * k;
    lfoCentre4 = lengthAllpassB2 * k;

    dampingA.setCutoff (dampingCutoff.load());
    dampingB.setCutoff (dampingCutoff.load());
    inputLowPassL.setCutoff (lpCutoff.load());
    inputLowPassR.setCutoff (lpCutoff.load());
    inputHighPassL.setCutoff (hpCutoff.load());
    inputHighPassR.setCutoff (hpCutoff.load());

    for (size_t i = 0; i < tapOffsets.size(); ++i)
        tapOffsets[i] = static_cast<long> (std::floor (tapBase[i] * k));

    forgetCutoffs();
}

void Lexicon::forgetCutoffs() noexcept
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    lastHighPassL = lastHighPassR = lastLowPassL = lastLowPassR = nan;
}

void Lexicon::prepare (juce::dsp::ProcessSpec spec)
{
    // A rate that is not a positive number cannot size the lines: keep the current preparation.
    if (! (spec.sampleRate > 0.0) || ! std::isfinite (spec.sampleRate))
        return;

    decaySmoother.prepare (spec, static_cast<double> (1.0e-4f));

    for (auto* line : { &preDelayL, &preDelayR })
    {
        line->enableSmoothing (spec);
        line->setMaximumDelay (static_cast<unsigned long> (8.0 * spec.sampleRate));
    }

    // 44100 samples cover every length up to about 226 kHz at the largest size; above that the
    // lines grow so that the longest scaled length still fits.
    const double rate = std::max (spec.sampleRate, rateOf (*context));
    const double longest = lengthDelayA1 * rate / referenceRate * std::max (size.load(), largestPlateSize);
    const auto capacity = std::max (minimumTankCapacity, static_cast<unsigned long> (std::ceil (longest)) + 1ul);

    for (auto* line : { &diffuserL[0], &diffuserL[1], &diffuserL[2], &diffuserL[3],
                        &diffuserR[0], &diffuserR[1], &diffuserR[2], &diffuserR[3],
                        &decayAllpassA1, &decayAllpassA2, &decayAllpassB1, &decayAllpassB2,
                        &tankDelayA1, &tankDelayA2, &tankDelayB1, &tankDelayB2 })
    {
        line->enableSmoothing (spec);
        line->setMaximumDelay (capacity);
    }

    lowPassSmoother.prepare (spec);
    highPassSmoother.prepare (spec);

    forgetCutoffs();
}

double Lexicon::tick (double left, double right, bool) noexcept
{
    applyPendingResize();

    // A NaN or infinity from outside would ring in the tank for good.
    if (! std::isfinite (left))
        left = 0.0;

    if (! std::isfinite (right))
        right = 0.0;

    // The cutoffs glide two steps per sample, one for each channel's filter.
    const double hp1 = highPassSmoother.step (hpCutoff.load());
    if (hp1 != lastHighPassL)
    {
        inputHighPassL.setCutoff (hp1);
        lastHighPassL = hp1;
    }
    const double hp2 = highPassSmoother.step (hpCutoff.load());
    if (hp2 != lastHighPassR)
    {
        inputHighPassR.setCutoff (hp2);
        lastHighPassR = hp2;
    }

    const double lp1 = lowPassSmoother.step (lpCutoff.load());
    if (lp1 != lastLowPassL)
    {
        inputLowPassL.setCutoff (lp1);
        lastLowPassL = lp1;
    }
    const double lp2 = lowPassSmoother.step (lpCutoff.load());
    if (lp2 != lastLowPassR)
    {
        inputLowPassR.setCutoff (lp2);
        lastLowPassR = lp2;
    }

    const auto dec = static_cast<float> (decaySmoother.step (decay.load()));

    // Noise shaped by the left input, always of one sign relative to its 1 kHz low-pass.
    noiseFilter.process (left);
    const double plateSize = size.load();
    const float noiseScale = plateSize < 1.0 ? noiseScaleSmall : (plateSize == 1.0 ? noiseScaleMedium : noiseScaleLarge);
    const double r = noise.tick();
    const double v = std::clamp (static_cast<double> (noiseScale) * r, 0.0, static_cast<double> (noiseCeiling));
    left += v * static_cast<double> (static_cast<float> (noiseFilter.state)) * noiseAmount;

    // Input chains.
    float cL = static_cast<float> (inputLowPassL.process (inputHighPassL.process (preDelayL.tick (left))));
    for (size_t i = 0; i < 4; ++i)
        cL = allpass (diffuserL[i], inputDiffusion[i], cL);

    float cR = static_cast<float> (inputLowPassR.process (inputHighPassR.process (preDelayR.tick (right))));
    for (size_t i = 0; i < 4; ++i)
        cR = allpass (diffuserR[i], inputDiffusion[4 + i], cR);

    const double diffusion1 = decayDiffusion1.load();
    const double diffusion2 = decayDiffusion2.load();

    // Half A.
    const double inA1 = static_cast<double> (dec) * tankDelayB2.lastFrame[0] + static_cast<double> (cR);
    decayAllpassA1.setDelay (static_cast<double> (static_cast<float> (excursion * lfo1.tick())) + lfoCentre1);
    const double a = tankDelayA1.tick (allpass (decayAllpassA1, diffusion1, inA1));

    const float dampedA = static_cast<float> (dampingA.process (static_cast<float> (a)));
    decayAllpassA2.setDelay (static_cast<double> (static_cast<float> (excursion * lfo3.tick())) + lfoCentre3);
    const double b = tankDelayA2.tick (allpass (decayAllpassA2, diffusion2, dampedA * dec));

    // Half B.
    const double inB1 = static_cast<float> (b) * dec + cL;
    decayAllpassB1.setDelay (static_cast<double> (static_cast<float> (excursion * lfo2.tick())) + lfoCentre2);
    const double c = tankDelayB1.tick (allpass (decayAllpassB1, diffusion1, inB1));

    const double dampedB = dampingB.process (static_cast<float> (c));
    decayAllpassB2.setDelay (static_cast<double> (static_cast<float> (excursion * lfo4.tick())) + lfoCentre4);
    tankDelayB2.tick (allpass (decayAllpassB2, diffusion2, static_cast<double> (dec) * dampedB));

    // Output taps, each partial sum kept in single precision.
    const auto& o = tapOffsets;
    float outL = static_cast<float> (tapGain * tap (tankDelayB1, o[0]));
    outL = static_cast<float> (outL + tapGain * tap (tankDelayB1, o[1]));
    outL = static_cast<float> (outL - tapGain * tap (decayAllpassB2, o[2]));
    outL = static_cast<float> (outL + tapGain * tap (tankDelayB2, o[3]));
    outL = static_cast<float> (outL - tapGain * tap (tankDelayA1, o[4]));
    outL = static_cast<float> (outL - tapGain * tap (decayAllpassA2, o[5]));
    outL = static_cast<float> (outL - tapGain * tap (tankDelayA2, o[6]));

    float outR = static_cast<float> (tapGain * tap (tankDelayA1, o[7]));
    outR = static_cast<float> (outR + tapGain * tap (tankDelayA1, o[8]));
    outR = static_cast<float> (outR - tapGain * tap (decayAllpassA2, o[9]));
    outR = static_cast<float> (outR + tapGain * tap (tankDelayA2, o[10]));
    outR = static_cast<float> (outR - tapGain * tap (tankDelayB1, o[11]));
    outR = static_cast<float> (outR - tapGain * tap (decayAllpassB2, o[12]));
    outR = static_cast<float> (outR - tapGain * tap (tankDelayB2, o[13]));

    const double m = effectMix.load();
    const auto dry = static_cast<double> (static_cast<float> (1.0 - m));
    lastFrame[0] = static_cast<double> (outL) * m + left * dry;
    lastFrame[1] = static_cast<double> (outR) * m + right * dry;
    return lastFrame[0];
}

} // namespace stk
