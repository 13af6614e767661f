#include "dsp/Lexicon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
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

// The lines in the order of Lexicon::lines.
enum Line
{
    preDelayLeft,
    preDelayRight,
    diffuserLeft0,
    diffuserRight0 = diffuserLeft0 + 4,
    allpassA1 = diffuserRight0 + 4,
    allpassA2,
    allpassB1,
    allpassB2,
    delayA1,
    delayA2,
    delayB1,
    delayB2,
    numLines
};

// The lines of the output taps, in the order of tapBase.
constexpr Line tapLines[14] { delayB1, delayB1, allpassB2, delayB2, delayA1, allpassA2, delayA2,
                              delayA1, delayA1, allpassA2, delayA2, delayB1, allpassB2, delayB2 };

// The swept lines, each with the oscillator that sweeps it.
constexpr Line sweptLines[4] { allpassA1, allpassB1, allpassA2, allpassB2 };

// One allpass stage in single precision. The line's previous output feeds forward; the line is
// ticked with the internal signal, which the taps of the allpass lines read.
template <typename Lines>
inline float allpass (Lines& lines, int line, float g, double x) noexcept
{
    const auto d = static_cast<float> (lines.last (line));
    const float w = static_cast<float> (x) + g * d;
    lines.tick (line, w);
    return d - g * w;
}

// Reads a ring offset samples behind the sample just written, where the next write goes to index
// `next`.
inline double tapBehind (const double* ring, long size, long next, long offset) noexcept
{
    auto index = next - 1 - offset;

    while (index < 0)
        index += size;

    return ring[index];
}

inline double sweepTarget (double excursion, double sweep, double centre) noexcept
{
    return static_cast<double> (static_cast<float> (excursion * sweep)) + centre;
}

// The line objects themselves, one tick at a time.
struct LineObjects
{
    std::array<DelayL*, numLines>& lines;
    const std::array<long, 14>& tapOffsets;

    double tick (int line, double x) noexcept { return lines[(size_t) line]->tick (x); }
    double last (int line) const noexcept { return lines[(size_t) line]->lastFrame[0]; }

    void sweep (int line, SineWave& lfo, double centre, double excursion) noexcept
    {
        lines[(size_t) line]->setDelay (sweepTarget (excursion, lfo.tick(), centre));
    }

    double tap (int k) const noexcept
    {
        const auto& l = *lines[(size_t) tapLines[k]];
        const long offset = tapOffsets[(size_t) k];

        // A sample written before the line's forget() reads as silence, as in the line's own reads.
        if (l.isForgetting() && static_cast<size_t> (offset) >= l.inputs.size - l.forgottenAhead())
            return 0.0;

        return tapBehind (l.inputs.data, static_cast<long> (l.inputs.size), static_cast<long> (l.inPoint), offset);
    }
};

constexpr int aheadFrames = 32;

// One line over a chunk of frames. Where a line glides it moves toward its targets whatever the
// signal does, so the read position and weights of every tick of the chunk are computed first,
// exactly as the line's own tick computes them; the ticks then only write and read.
//
// A line that has arrived at its delay c reads, at the write index w, from the position w - c as
// rounded in double precision. While those positions stay within one binade (and nothing wraps),
// that rounding is the same for every w: a position is the previous one plus one and the weights
// do not change. Such a chunk runs from one position onwards ("in step").
struct LineRun
{
    double* ring;
    int size;
    double ringSize;
    int next; // write index of the chunk's first tick
    double gain;
    double lastOut;

    bool arrived;
    double arrivedDelay;

    bool inStep;
    int firstRead;
    double* writeAt;
    const double* readAt;
    double stepAlpha, stepOmAlpha;

    alignas (16) double glided[aheadFrames];
    alignas (16) double alpha[aheadFrames];
    alignas (16) double omAlpha[aheadFrames];
    int write[aheadFrames];
    int read[aheadFrames];
    int after[aheadFrames];

    // False for a line that must tick on its own: one without glide, forgetting, or with a ring
    // the chunk could wrap more than once.
    bool load (const DelayL& line) noexcept
    {
        if (! line.smoothingOn || line.isForgetting() || ! line.doNextOut)
            return false;

        if (line.inputs.size <= (size_t) aheadFrames || line.inputs.size > (size_t) std::numeric_limits<int>::max())
            return false;

        ring = line.inputs.data;
        size = static_cast<int> (line.inputs.size);
        ringSize = static_cast<double> (size);
        next = static_cast<int> (line.inPoint);
        gain = line.gain;
        lastOut = line.lastFrame[0];
        return true;
    }

    // The glide of n ticks toward the line's target, or toward targets[t] at tick t.
    void glide (const DelayL& line, const double* targets, int n) noexcept
    {
        double current = line.smoother.current;
        const double coefficient = line.smoother.coefficient;
        const double epsilon = line.smoother.epsilon;
        arrived = false;

        if (targets != nullptr)
        {
            for (int t = 0; t < n; ++t)
                glided[t] = current = MSmoother::advance (current, targets[t], coefficient, epsilon);
            return;
        }

        const double target = line.targetDelay;

        if (current == target) // a glide that has arrived stays on its target
        {
            arrived = true;
            arrivedDelay = target;
            return;
        }

        for (int t = 0; t < n; ++t)
            glided[t] = current = MSmoother::advance (current, target, coefficient, epsilon);
    }

    // The read positions; false if a delay is out of range, where the line's tick would warn.
    bool place (int n) noexcept
    {
        inStep = false;

        if (arrived)
        {
            if (! (arrivedDelay + 1.0 <= ringSize && arrivedDelay >= 0.0))
                return false;

            if (placeInStep (n))
                return true;

            std::fill (glided, glided + n, arrivedDelay);
        }

        return placeEach (n);
    }

    bool placeInStep (int n) noexcept
    {
        if (next + n > size)
            return false;

        const double first = static_cast<double> (next) - arrivedDelay;
        const double last = static_cast<double> (next + n - 1) - arrivedDelay;

        if (! (first > 0.0) || ! sameBinade (first, last))
            return false;

        firstRead = static_cast<int> (first);

        if (firstRead + n >= size)
            return false;

        stepAlpha = first - static_cast<double> (firstRead);
        stepOmAlpha = 1.0 - stepAlpha;
        writeAt = ring + next;
        readAt = ring + firstRead;
        inStep = true;
        return true;
    }

    // Whether a and b (a <= b, a > 0) lie within one binade, a not at its start: then every
    // difference of an integer and the delay between them rounds alike.
    static bool sameBinade (double a, double b) noexcept
    {
        uint64_t bitsA, bitsB;
        std::memcpy (&bitsA, &a, sizeof (a));
        std::memcpy (&bitsB, &b, sizeof (b));
        constexpr uint64_t mantissa = (uint64_t (1) << 52) - 1;
        return (bitsA >> 52) == (bitsB >> 52) && (bitsA & mantissa) != 0;
    }

    // Two ticks at a time: the same operations as the line's tick, lane by lane.
    bool placeEach (int n) noexcept
    {
        using Vec = juce::dsp::SIMDRegister<double>;
        constexpr int lanes = (int) Vec::size();
        static_assert (aheadFrames % lanes == 0, "whole vectors");

        // The lanes past the end repeat the last tick.
        for (int t = n; t % lanes != 0; ++t)
            glided[t] = glided[n - 1];

        const auto ringSizes = Vec::expand (ringSize);
        const auto zero = Vec::expand (0.0);
        const auto one = Vec::expand (1.0);
        auto inRange = Vec::lessThanOrEqual (zero, zero); // all true

        for (int t = 0; t < n; t += lanes)
        {
            const auto g = Vec::fromRawArray (glided + t);
            inRange = inRange & Vec::lessThanOrEqual (g + one, ringSizes) & Vec::greaterThanOrEqual (g, zero);
        }

        for (size_t lane = 0; lane < (size_t) lanes; ++lane)
            if (inRange.get (lane) == 0)
                return false;

        for (int t = 0; t < n; ++t)
        {
            const int w = next + t;
            write[t] = w >= size ? w - size : w;
        }

        alignas (16) double steps[lanes];
        for (int lane = 0; lane < lanes; ++lane)
            steps[lane] = static_cast<double> (lane);

        const auto laneSteps = Vec::fromRawArray (steps);

        // Each wrap adds or takes away the ring size or +0.0, which leaves a position unchanged:
        // none of them is ever -0.0.
        for (int t = 0; t < n; t += lanes)
        {
            auto written = Vec::expand (static_cast<double> (next + t)) + laneSteps;
            written = written - (ringSizes & Vec::greaterThanOrEqual (written, ringSizes));

            auto position = written - Vec::fromRawArray (glided + t);
            position = position + (ringSizes & Vec::lessThan (position, zero));
            position = position - (ringSizes & Vec::greaterThanOrEqual (position, ringSizes));

            const auto whole = Vec::truncate (position);
            const auto weight = position - whole;
            weight.copyToRawArray (alpha + t);
            (one - weight).copyToRawArray (omAlpha + t);

            for (int lane = 0; lane < lanes; ++lane)
            {
                const auto index = static_cast<int> (whole.get ((size_t) lane));
                read[t + lane] = index;
                after[t + lane] = index + 1 == size ? 0 : index + 1;
            }
        }

        return true;
    }

    int writeIndex (int t) const noexcept { return inStep ? next + t : write[t]; }

    // Where a tap offset samples behind reads the chunk's n frames one after another, or null.
    const double* tapStart (long offset, int n) const noexcept
    {
        if (next + n > size)
            return nullptr;

        auto start = static_cast<long> (next) - offset;

        while (start < 0)
            start += size;

        return start + n <= size ? ring + start : nullptr;
    }

    double tick (int t, double x) noexcept
    {
        if (inStep)
        {
            writeAt[t] = x * gain;
            lastOut = readAt[t] * stepOmAlpha + readAt[t + 1] * stepAlpha;
        }
        else
        {
            ring[write[t]] = x * gain;
            lastOut = ring[read[t]] * omAlpha[t] + ring[after[t]] * alpha[t];
        }

        return lastOut;
    }

    // The line as its own ticks would have left it after n ticks.
    void store (DelayL& line, int n) const noexcept
    {
        const int lastWrite = writeIndex (n - 1);
        line.inPoint = static_cast<size_t> (lastWrite + 1 == size ? 0 : lastWrite + 1);

        if (inStep)
        {
            line.outPoint = static_cast<size_t> (firstRead + n);
            line.alpha = stepAlpha;
            line.omAlpha = stepOmAlpha;
        }
        else
        {
            line.outPoint = static_cast<size_t> (after[n - 1]);
            line.alpha = alpha[n - 1];
            line.omAlpha = omAlpha[n - 1];
        }

        const double delay = arrived ? arrivedDelay : glided[n - 1];
        line.delay = delay;
        line.smoother.current = delay;
        line.nextOutput = lastOut;
        line.lastFrame[0] = lastOut;
        line.doNextOut = true;
    }
};

// The runs of all lines at one frame of the chunk.
struct LineRuns
{
    LineRun* runs;
    const std::array<long, 14>& tapOffsets;
    const double* const* tapStarts; // where a tap reads the chunk's frames one after another, else null
    int t;

    double tick (int line, double x) noexcept { return runs[line].tick (t, x); }
    double last (int line) const noexcept { return runs[line].lastOut; }
    void sweep (int, SineWave&, double, double) noexcept {} // the glide was computed ahead

    double tap (int k) const noexcept
    {
        if (const auto* start = tapStarts[k])
            return start[t];

        const auto& r = runs[tapLines[k]];
        return tapBehind (r.ring, r.size, r.writeIndex (t) + 1, tapOffsets[(size_t) k]);
    }
};

// What an oscillator's ticks change, to step it back.
struct OscillatorState
{
    double time, alpha, last;
    uint32_t index;

    explicit OscillatorState (const SineWave& lfo) noexcept
        : time (lfo.time), alpha (lfo.alpha), last (lfo.lastFrame[0]), index (lfo.iIndex) {}

    void restore (SineWave& lfo) const noexcept
    {
        lfo.time = time;
        lfo.alpha = alpha;
        lfo.lastFrame[0] = last;
        lfo.iIndex = index;
    }
};
} // namespace

struct Lexicon::RunAhead
{
    LineRun runs[numLines];
    double sweeps[4][aheadFrames];
    const double* tapStarts[14];
};

namespace
{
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
      noiseFilter (ctx),
      lines { &preDelayL, &preDelayR, &diffuserL[0], &diffuserL[1], &diffuserL[2], &diffuserL[3],
              &diffuserR[0], &diffuserR[1], &diffuserR[2], &diffuserR[3],
              &decayAllpassA1, &decayAllpassA2, &decayAllpassB1, &decayAllpassB2,
              &tankDelayA1, &tankDelayA2, &tankDelayB1, &tankDelayB2 },
      runAhead (std::make_unique<RunAhead>())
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
    // Only called while no audio is processed, so the new lengths apply at once, into lines grown
    // for the rate first: a line not yet prepared places its delay at once and would clamp it.
    resizePending.store (false, std::memory_order_relaxed);
    growLines (context->sampleRate.load());
    applyResize (rateOf (*context));
}

void Lexicon::growLines (double rate)
{
    // 44100 samples cover every length up to about 226 kHz at the largest size; above that the
    // lines grow so that the longest scaled length still fits.
    const double longest = lengthDelayA1 * std::max (rate, rateOf (*context)) / referenceRate
                         * std::max (size.load(), largestPlateSize);
    const auto capacity = std::max (minimumTankCapacity, static_cast<unsigned long> (std::ceil (longest)) + 1ul);

    for (size_t i = diffuserLeft0; i < numLines; ++i)
        lines[i]->setMaximumDelay (capacity);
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
        line->setMaximumDelay (static_cast<unsigned long> (8.0 * spec.sampleRate));

    growLines (spec.sampleRate);

    for (auto* line : lines)
        line->enableSmoothing (spec);

    lowPassSmoother.prepare (spec);
    highPassSmoother.prepare (spec);

    forgetCutoffs();
}

bool Lexicon::signalIsFinite() const noexcept
{
    const double states[] { inputLowPassL.state, inputLowPassR.state, inputHighPassL.state, inputHighPassR.state,
                            dampingA.state, dampingB.state, noiseFilter.state, lastFrame[0], lastFrame[1] };
    const auto finite = [] (double v) { return std::isfinite (v); };

    return std::all_of (std::begin (states), std::end (states), finite)
        && std::all_of (lines.begin(), lines.end(), [&] (const DelayL* line) { return finite (line->lastFrame[0]); });
}

void Lexicon::forgetSignal() noexcept
{
    for (auto* f : { &inputLowPassL, &inputLowPassR, &dampingA, &dampingB, &noiseFilter })
        f->state = 0.0;

    for (auto* f : { &inputHighPassL, &inputHighPassR })
        f->state = 0.0f;

    for (auto* line : lines)
        line->forget();

    lastFrame.fill (0.0);
}

// What a frame reads of the settings, read once per block or chunk.
struct Lexicon::BlockSettings
{
    double highPassCutoff, lowPassCutoff, decay;
    bool cutoffsSettled;
    bool decaySettled;
    float inputDiffusion[8];
    float decayDiffusion1, decayDiffusion2;
    float noiseScale;
    double noiseAmount;
    double wet, dry;
};

Lexicon::BlockSettings Lexicon::blockSettings() const noexcept
{
    BlockSettings s {};
    s.highPassCutoff = hpCutoff.load();
    s.lowPassCutoff = lpCutoff.load();
    s.decay = decay.load();

    // A glide that has arrived stays on its target, and the filters keep their coefficients.
    s.cutoffsSettled = highPassSmoother.current == s.highPassCutoff && lastHighPassL == s.highPassCutoff
        && lastHighPassR == s.highPassCutoff && lowPassSmoother.current == s.lowPassCutoff
        && lastLowPassL == s.lowPassCutoff && lastLowPassR == s.lowPassCutoff;
    s.decaySettled = decaySmoother.current == s.decay;

    for (size_t i = 0; i < 8; ++i)
        s.inputDiffusion[i] = static_cast<float> (inputDiffusion[i]);

    s.decayDiffusion1 = static_cast<float> (decayDiffusion1.load());
    s.decayDiffusion2 = static_cast<float> (decayDiffusion2.load());

    const double plateSize = size.load();
    s.noiseScale = plateSize < 1.0 ? noiseScaleSmall : (plateSize == 1.0 ? noiseScaleMedium : noiseScaleLarge);
    s.noiseAmount = noiseAmount;

    s.wet = effectMix.load();
    s.dry = static_cast<double> (static_cast<float> (1.0 - s.wet));
    return s;
}

template <typename Lines>
forcedinline double Lexicon::frame (Lines& l, double left, double right, const BlockSettings& settings) noexcept
{
    // A NaN or infinity from outside would ring in the tank for good, and so would the overflow
    // of its single-precision stages on a finite sample far beyond any signal.
    left = boundedInput (left);
    right = boundedInput (right);

    // The cutoffs glide two steps per sample, one for each channel's filter.
    if (! settings.cutoffsSettled)
    {
        // A filter's coefficients are recomputed only when its cutoff moved.
        const auto glide = [] (auto& smoother, double target, auto& filter, double& last) {
            const double cutoff = smoother.step (target);
            if (cutoff != last)
            {
                filter.setCutoff (cutoff);
                last = cutoff;
            }
        };
        glide (highPassSmoother, settings.highPassCutoff, inputHighPassL, lastHighPassL);
        glide (highPassSmoother, settings.highPassCutoff, inputHighPassR, lastHighPassR);
        glide (lowPassSmoother, settings.lowPassCutoff, inputLowPassL, lastLowPassL);
        glide (lowPassSmoother, settings.lowPassCutoff, inputLowPassR, lastLowPassR);
    }

    const auto dec = static_cast<float> (settings.decaySettled ? settings.decay : decaySmoother.step (settings.decay));

    // Noise shaped by the left input, always of one sign relative to its 1 kHz low-pass.
    noiseFilter.process (left);
    const double r = noise.tick();
    const double v = std::clamp (static_cast<double> (settings.noiseScale) * r, 0.0, static_cast<double> (noiseCeiling));
    left += v * static_cast<double> (static_cast<float> (noiseFilter.state)) * settings.noiseAmount;

    // Input chains.
    float cL = static_cast<float> (inputLowPassL.process (inputHighPassL.process (l.tick (preDelayLeft, left))));
    for (int i = 0; i < 4; ++i)
        cL = allpass (l, diffuserLeft0 + i, settings.inputDiffusion[i], cL);

    float cR = static_cast<float> (inputLowPassR.process (inputHighPassR.process (l.tick (preDelayRight, right))));
    for (int i = 0; i < 4; ++i)
        cR = allpass (l, diffuserRight0 + i, settings.inputDiffusion[4 + i], cR);

    const float diffusion1 = settings.decayDiffusion1;
    const float diffusion2 = settings.decayDiffusion2;

    // Half A.
    const double inA1 = static_cast<double> (dec) * l.last (delayB2) + static_cast<double> (cR);
    l.sweep (allpassA1, lfo1, lfoCentre1, excursion);
    const double a = l.tick (delayA1, allpass (l, allpassA1, diffusion1, inA1));

    const float dampedA = static_cast<float> (dampingA.process (static_cast<float> (a)));
    l.sweep (allpassA2, lfo3, lfoCentre3, excursion);
    const double b = l.tick (delayA2, allpass (l, allpassA2, diffusion2, dampedA * dec));

    // Half B.
    const double inB1 = static_cast<float> (b) * dec + cL;
    l.sweep (allpassB1, lfo2, lfoCentre2, excursion);
    const double c = l.tick (delayB1, allpass (l, allpassB1, diffusion1, inB1));

    const double dampedB = dampingB.process (static_cast<float> (c));
    l.sweep (allpassB2, lfo4, lfoCentre4, excursion);
    l.tick (delayB2, allpass (l, allpassB2, diffusion2, static_cast<double> (dec) * dampedB));

    // Output taps, each partial sum kept in single precision.
    float outL = static_cast<float> (tapGain * l.tap (0));
    outL = static_cast<float> (outL + tapGain * l.tap (1));
    outL = static_cast<float> (outL - tapGain * l.tap (2));
    outL = static_cast<float> (outL + tapGain * l.tap (3));
    outL = static_cast<float> (outL - tapGain * l.tap (4));
    outL = static_cast<float> (outL - tapGain * l.tap (5));
    outL = static_cast<float> (outL - tapGain * l.tap (6));

    float outR = static_cast<float> (tapGain * l.tap (7));
    outR = static_cast<float> (outR + tapGain * l.tap (8));
    outR = static_cast<float> (outR - tapGain * l.tap (9));
    outR = static_cast<float> (outR + tapGain * l.tap (10));
    outR = static_cast<float> (outR - tapGain * l.tap (11));
    outR = static_cast<float> (outR - tapGain * l.tap (12));
    outR = static_cast<float> (outR - tapGain * l.tap (13));

    const double outLeft = static_cast<double> (outL) * settings.wet + left * settings.dry;
    const double outRight = static_cast<double> (outR) * settings.wet + right * settings.dry;
    lastFrame.data[0] = outLeft;
    lastFrame.data[1] = outRight;
    return outLeft;
}

bool Lexicon::processAhead (const double* inLeft, const double* inRight, double* outLeft, double* outRight, int n,
                            const BlockSettings& settings) noexcept
{
    auto& ahead = *runAhead;
    auto* runs = ahead.runs;

    for (size_t i = 0; i < lines.size(); ++i)
        if (! runs[i].load (*lines[i]))
            return false;

    // The sweeps' targets, as the frames would set them; NaN leaves a target as it was.
    SineWave* const oscillators[4] { &lfo1, &lfo2, &lfo3, &lfo4 };
    const double centres[4] { lfoCentre1, lfoCentre2, lfoCentre3, lfoCentre4 };
    const OscillatorState before[4] { OscillatorState (lfo1), OscillatorState (lfo2), OscillatorState (lfo3),
                                      OscillatorState (lfo4) };

    for (size_t k = 0; k < 4; ++k)
    {
        auto* sweep = ahead.sweeps[k];
        oscillators[k]->tick (sweep, n);

        double target = lines[(size_t) sweptLines[k]]->targetDelay;

        for (int t = 0; t < n; ++t)
        {
            const double next = sweepTarget (excursion, sweep[t], centres[k]);
            target = std::isnan (next) ? target : next;
            sweep[t] = target;
        }
    }

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const double* targets = nullptr;

        for (size_t k = 0; k < 4; ++k)
            if ((size_t) sweptLines[k] == i)
                targets = ahead.sweeps[k];

        runs[i].glide (*lines[i], targets, n);

        if (! runs[i].place (n))
        {
            for (size_t k = 0; k < 4; ++k)
                before[k].restore (*oscillators[k]);
            return false;
        }
    }

    for (size_t k = 0; k < 14; ++k)
        ahead.tapStarts[k] = runs[tapLines[k]].tapStart (tapOffsets[k], n);

    for (int t = 0; t < n; ++t)
    {
        LineRuns l { runs, tapOffsets, ahead.tapStarts, t };
        const double left = inLeft[t];
        const double right = inRight[t];
        outLeft[t] = frame (l, left, right, settings);

        if (outRight != nullptr)
            outRight[t] = lastFrame.data[1];
    }

    for (size_t i = 0; i < lines.size(); ++i)
        runs[i].store (*lines[i], n);

    for (size_t k = 0; k < 4; ++k)
        lines[(size_t) sweptLines[k]]->targetDelay = ahead.sweeps[k][n - 1];

    return true;
}

double Lexicon::tick (double left, double right, bool) noexcept
{
    applyPendingResize();
    LineObjects l { lines, tapOffsets };
    return frame (l, left, right, blockSettings());
}

void Lexicon::process (const double* inLeft, const double* inRight, double* outLeft, double* outRight, int n) noexcept
{
    applyPendingResize();

    for (int start = 0; start < n; start += aheadFrames)
    {
        const int length = std::min (aheadFrames, n - start);
        const auto settings = blockSettings();

        if (processAhead (inLeft + start, inRight + start, outLeft + start, outRight != nullptr ? outRight + start : nullptr,
                          length, settings))
            continue;

        LineObjects l { lines, tapOffsets };

        for (int t = start; t < start + length; ++t)
        {
            const double left = inLeft[t];
            const double right = inRight[t];
            outLeft[t] = frame (l, left, right, settings);

            if (outRight != nullptr)
                outRight[t] = lastFrame.data[1];
        }
    }
}

} // namespace stk
