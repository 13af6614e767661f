#include "dsp/BBD.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

namespace IBlock
{
float bbdClip (float x, float amount) noexcept
{
    const float a = 0.125f * amount;
    const float b = static_cast<float> (static_cast<double> (amount) * 0.05555555555555555);

    if (x > 1.0f)
        return 1.0f - a - b;

    if (x < -1.0f)
        return -1.0f - a + b;

    return x - a * x * x - b * x * x * x + a;
}
} // namespace IBlock

namespace stk
{
namespace
{
// Taps (coefficients of b and of a) of the core's filters. Every set has these, so a block holds
// each filter's coefficients and state in locals, and switching sets only overwrites values.
constexpr size_t antiAliasTaps = 8, reconstructionTaps = 6, postTaps = 3, followerTaps = 2;

template <size_t taps>
struct Coefficients
{
    template <size_t numB, size_t numA>
    Coefficients (const double (&bValues)[numB], const double (&aValues)[numA])
        : b (bValues, bValues + numB), a (aValues, aValues + numA)
    {
        static_assert (numB == taps && numA == taps, "the core's filters have fixed orders");
    }

    std::vector<double> b, a;
};

struct FilterSet
{
    Coefficients<antiAliasTaps> antiAlias;
    Coefficients<reconstructionTaps> reconstruction;
    Coefficients<postTaps> post;
};

FilterSet& filterSet (int type)
{
    static FilterSet vintage {
        { { 2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252, 0.01781338547909389,
            0.011916614276706006, 0.0035167456678036435, 0.0003410959923962533, 6.65645917792087e-06 },
          { 1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445, 1.8582518032024018,
            0.3078982162978644, -0.4814563958537805, -0.07721597509005941 } },
        { { 0.0005151601331843709, 0.030418215224448347, 0.06752981661722374, 0.04770540623300939,
            0.01033396947561468, 1.106873510238544e-05 },
          { 1.0, -0.6330030906668338, -1.1645664309142019, 0.7652950860778727, 0.3377612775125676,
            -0.14897208486870764 } },
        { { 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 },
          { 1.0, -1.756724927511374, 0.9080592120760752 } }
    };

    static FilterSet modern {
        { { 0.00011524637375259772, 0.0008067245944403112, 0.0024201739579439163, 0.0040336232632398605,
            0.0040336232632398605, 0.0024201739579439163, 0.0008067245944403112, 0.00011524637375259772 },
          { 1.0, -4.065402507781982, 7.482081890106201, -7.956027030944824, 5.237901210784912,
            -2.1237502098083496, 0.4891895055770874, -0.04924096167087555 } },
        { { 0.010611912235617638, 0.05305955931544304, 0.10611911863088608, 0.10611911863088608,
            0.05305955931544304, 0.010611912235617638 },
          { 1.0, -1.6448489427566528, 1.5866152048110962, -0.8048818707466125, 0.22994911670684814,
            -0.02725226804614067 } },
        { { 0.22019469738006592, 0.44038939476013184, 0.22019469738006592 },
          { 1.0, -0.307566374540329, 0.18834516406059265 } }
    };

    return type == 0 ? vintage : modern;
}

constexpr double inputScale = static_cast<double> (0.3f);

// The loop has single-precision stages (the clipper's input, the DC blocker) and an expander that
// multiplies the signal by its own envelope. Its input is bounded as every core's is, and the
// expander's output is held within the same bound, against feedback that runs away.

// The expander: the reconstructed signal times its envelope, held within the bound.
double expand (double reconstructed, double envelope) noexcept
{
    return std::clamp (reconstructed * envelope, -signalLimit, signalLimit);
}

float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}
} // namespace

BBDelay::BBDelay (Stk& context)
    : maxDelaySamples (std::floor (static_cast<double> (maxDelaySeconds) * sampleRate)),
      mainLine (context, 10000.0, static_cast<unsigned long> (maxDelaySamples) + 1ul),
      feedbackLine (context, 10000.0, static_cast<unsigned long> (maxDelaySamples) + 1ul),
      antiAliasFilter (context),
      reconstructionFilter (context),
      postFilter (context),
      compressorFollower (context),
      expanderFollower (context),
      noise (context, 0),
      lfo (context),
      dcBlocker (context),
      delayGlide (context)
{
    dcBlocker.coefficient = 1.0f;
    dcBlocker.state = 0.0f;
    delayGlide.coefficient = 1.0;
    delayGlide.state = 0.0;

    lfo.time = 0.0;
    lfo.rate = lfoRate.load() * 2048.0 / context.sampleRate.load();

    // The rings come empty from the system and stay untouched until a preparation.
    for (auto* line : { &mainLine, &feedbackLine })
        line->setDelay (maxDelaySamples);

    // Nothing ticks yet, so the set can be loaded here directly.
    loadFilterSet (bbdType.load());

    // An 8.2 ms RC envelope, fixed at the construction rate of 44100 Hz.
    const double t = static_cast<double> (1.0f / 44100.0f);
    const double e = t / (0.0082 + t);
    Coefficients<followerTaps> envelope ({ e, 0.0 }, { 1.0, e - 1.0 });

    for (auto* follower : { &compressorFollower, &expanderFollower })
    {
        follower->clear();
        follower->setCoefficients (envelope.b, envelope.a, false);
    }

    dcBlocker.setCutoff (50.0);
    delayGlide.setCutoff (2.0);

    // The noise filter is prepared again by prepareBBD; preparing it now keeps an early tick safe.
    prepareNoiseFilter (44100.0);

    noiseGainDb = noiseLevelDb.load();
    noiseGain = dbToGain (noiseGainDb);
}

void NoiseLowPass::prepare (double sampleRate, double cutoffHz, double resonance) noexcept
{
    g = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    damping = 1.0 / resonance;
    h = 1.0 / (1.0 + damping * g + g * g);
    s1 = 0.0;
    s2 = 0.0;
}

void BBDelay::prepareNoiseFilter (double rate) noexcept
{
    noiseFilter.prepare (rate, 100.0, 0.707);
}

void BBDelay::prepareBBD (juce::dsp::ProcessSpec spec)
{
    // A rate that is not a positive number cannot size the lines: keep the current preparation.
    if (! (spec.sampleRate > 0.0) || ! std::isfinite (spec.sampleRate))
        return;

    sampleRate = spec.sampleRate;
    maxDelaySamples = std::floor (static_cast<double> (maxDelaySeconds) * sampleRate);

    for (auto* line : { &mainLine, &feedbackLine })
    {
        const auto sizeBefore = line->inputs.size;
        line->setMaximumDelay (static_cast<unsigned long> (maxDelaySamples) + 1ul);

        // A ring that grew comes from the system empty and is only brought into memory here;
        // one that kept its size is emptied here, once.
        if (line->inputs.size == sizeBefore)
            line->clear();
        else
            line->touchRing();
    }

    setLfoIncrement (lfoRate.load() * 2048.0 / lfo.context->sampleRate.load());

    dcBlocker.setCutoff (50.0);
    delayGlide.setCutoff (2.0);

    prepareNoiseFilter (spec.sampleRate);

    for (auto* s : { &depthSmoother, &amountSmoother, &regenSmoother, &delaySmoother, &clipSmoother })
        s->prepare (spec, static_cast<double> (1.0e-4f));

    amountSmoother.current = amount.load();
    regenSmoother.current = regen.load();
    delaySmoother.current = delayTime.load();
    clipSmoother.current = 1.0;

    clearSignal();
}

void BBDelay::clearSignal() noexcept
{
    for (auto* filter : { &antiAliasFilter, &reconstructionFilter, &postFilter, &compressorFollower, &expanderFollower })
        filter->clear();

    dcBlocker.state = 0.0f;
    noiseFilter.s1 = 0.0;
    noiseFilter.s2 = 0.0;

    // As constructed.
    inputScaled = 0.0;
    dcBlocked = 0.0;
    compressorPrevious = 1.0;
    stageValue = 0.0;
    delayedValue = 0.0;
    reconstructed = 0.0;
    feedback = 0.0;
    prevOut = -101.0;
}

bool BBDelay::signalIsFinite() const noexcept
{
    auto finite = [] (const StkFrames& frames) {
        return std::all_of (frames.data, frames.data + frames.size, [] (double v) { return std::isfinite (v); });
    };

    for (const auto* filter : { &antiAliasFilter, &reconstructionFilter, &postFilter, &compressorFollower, &expanderFollower })
        if (! finite (filter->inputs) || ! finite (filter->outputs))
            return false;

    const double values[] = { static_cast<double> (dcBlocker.state), noiseFilter.s1, noiseFilter.s2, inputScaled, dcBlocked,
                              compressorPrevious, stageValue, delayedValue, reconstructed, feedback, prevOut,
                              mainLine.nextOutput, feedbackLine.nextOutput };

    return std::all_of (std::begin (values), std::end (values), [] (double v) { return std::isfinite (v); });
}

void BBDelay::setBBDFilters()
{
    filterSetPending.store (true, std::memory_order_release);
}

void BBDelay::loadFilterSet (int type)
{
    auto& set = filterSet (type);

    antiAliasFilter.clear();
    antiAliasFilter.setCoefficients (set.antiAlias.b, set.antiAlias.a, false);
    reconstructionFilter.clear();
    reconstructionFilter.setCoefficients (set.reconstruction.b, set.reconstruction.a, false);
    postFilter.clear();
    postFilter.setCoefficients (set.post.b, set.post.a, false);
}

namespace
{
constexpr int lfoChunk = 64;

// A filter of fixed order with its coefficients and state copied into locals for a block.
template <size_t numB, size_t numA>
struct FilterCopy
{
    explicit FilterCopy (Iir& f) noexcept : filter (f), gain (f.gain)
    {
        // The core's filters keep the orders of their taps above, whichever set is loaded.
        jassert (f.b.size() == numB && f.a.size() == numA && f.inputs.size >= numB && f.outputs.size >= numA);
        std::copy_n (f.b.data(), numB, b);
        std::copy_n (f.a.data(), numA, a);
        std::copy_n (f.inputs.data, numB, in);
        std::copy_n (f.outputs.data, numA, out);
    }

    double tick (double x) noexcept { return Iir::step (b, numB, a, numA, in, out, gain, x); }

    // The feed-forward sums of n inputs (at most maxChunk), as n ticks would form them before their
    // feedback terms, leaving the input history as those ticks would. The sums do not depend on
    // one another, so the loop runs without a chain from one sample to the next.
    template <int maxChunk>
    void feedForward (const double* x, int n, double* sums) noexcept
    {
        constexpr int past = static_cast<int> (numB) - 1;
        double h[static_cast<size_t> (past + maxChunk)];

        for (int k = 1; k <= past; ++k)
            h[past - k] = in[k];

        for (int j = 0; j < n; ++j)
            h[past + j] = gain * x[j];

        for (int j = 0; j < n; ++j)
        {
            double y = 0.0;

            for (int i = past; i > 0; --i)
                y += b[static_cast<size_t> (i)] * h[past + j - i];

            sums[j] = y + b[0] * h[past + j];
        }

        in[0] = h[past + n - 1];

        for (int k = 1; k <= past; ++k)
            in[k] = h[past + n - k];
    }

    // The rest of a tick from its feed-forward sum: the feedback terms.
    double feedBack (double y) noexcept { return Iir::feedBack (a, numA, out, y); }

    void store() const noexcept
    {
        std::copy_n (in, numB, filter.inputs.data);
        std::copy_n (out, numA, filter.outputs.data);
        filter.lastFrame[0] = out[0];
    }

    Iir& filter;
    const double gain;
    double b[numB], a[numA], in[numB], out[numA];
};

// A delay line without glide, its state copied into locals for a block: setDelay places the read
// position at once, as the line's own does.
struct LineCopy
{
    explicit LineCopy (DelayL& l) noexcept
        : line (l), ring (l.inputs.data), size (l.inputs.size), gain (l.gain), inPoint (l.inPoint), outPoint (l.outPoint), delay (l.delay), alpha (l.alpha), omAlpha (l.omAlpha), output (l.nextOutput)
    {
        // The core places its lines itself, every sample: they never glide.
        jassert (! l.smoothingOn && l.doNextOut);
    }

    void setDelay (double samples) noexcept
    {
        if (DelayL::readPosition (samples, inPoint, size, outPoint, alpha, omAlpha))
        {
            delay = samples;
            target = samples;
            return;
        }

        // Out of range (which the core's clamped delays never are): the line's own warning path.
        store();
        line.setDelay (samples);
        reload();
    }

    double tick (double x) noexcept
    {
        ring[inPoint] = x * gain;
        inPoint = inPoint + 1 == size ? 0 : inPoint + 1;
        const size_t after = outPoint + 1 == size ? 0 : outPoint + 1;
        output = ring[outPoint] * omAlpha + ring[after] * alpha;
        outPoint = after;
        return output;
    }

    void reload() noexcept
    {
        target = line.targetDelay;
        inPoint = line.inPoint;
        outPoint = line.outPoint;
        delay = line.delay;
        alpha = line.alpha;
        omAlpha = line.omAlpha;
    }

    void store() const noexcept
    {
        line.inPoint = inPoint;
        line.outPoint = outPoint;
        line.delay = delay;
        line.alpha = alpha;
        line.omAlpha = omAlpha;
        line.nextOutput = output;
        line.lastFrame[0] = output;
        line.targetDelay = target;
    }

    DelayL& line;
    double* const ring;
    const size_t size;
    const double gain;
    size_t inPoint, outPoint;
    double delay, alpha, omAlpha, output;
    double target = line.targetDelay;
};

// What a line still holds from before its forget(), in `count` positions from its write position
// on: the line reads those as silence until it writes there again. The copy reads its ring
// directly, so each such sample is zeroed before a tick reads it, which changes nothing else.
struct ForgottenSamples
{
    explicit ForgottenSamples (DelayL& l) noexcept : line (l), count (l.forgottenAhead()) {}

    // Before n ticks of the copy (or the reads and writes they stand for), each placed at
    // delays[j] first; a NaN keeps the placement before.
    void silence (const LineCopy& copy, const double* delays, int n) noexcept
    {
        if (count == 0)
            return;

        const auto silenceAt = [&] (size_t position) {
            const size_t ahead = position >= copy.inPoint ? position - copy.inPoint : position + copy.size - copy.inPoint;
            if (ahead < count)
                copy.ring[position] = 0.0;
        };

        size_t write = copy.inPoint, read = copy.outPoint;

        for (int j = 0; j < n; ++j)
        {
            double alpha, omAlpha;
            const bool placed = DelayL::readPosition (delays[j], write, copy.size, read, alpha, omAlpha);
            jassert (placed || std::isnan (delays[j])); // the core's delays are clamped into the ring
            juce::ignoreUnused (placed);

            silenceAt (read);
            read = read + 1 == copy.size ? 0 : read + 1;
            silenceAt (read);
            write = write + 1 == copy.size ? 0 : write + 1;
        }

        count -= std::min (count, static_cast<size_t> (n));
    }

    void store() const noexcept { line.setForgottenAhead (count); }

    DelayL& line;
    size_t count;
};

// For a block whose lines hold nothing from before a forget().
struct NothingForgotten
{
    explicit NothingForgotten (DelayL&) noexcept {}
    void silence (const LineCopy&, const double*, int) noexcept {}
    void store() const noexcept {}
};

// One smoother for a block toward a fixed target. A glide that has arrived stays on its target, so
// its steps are skipped.
struct Glide
{
    Glide (MSmoother& s, double blockTarget) noexcept
        : smoother (s), target (blockTarget), current (s.current), arrived (s.current == blockTarget)
    {
    }

    // The values of the next n steps.
    void fill (double* values, int n) noexcept
    {
        if (arrived)
        {
            std::fill_n (values, n, target);
            return;
        }

        for (int j = 0; j < n; ++j)
        {
            current = MSmoother::advance (current, target, smoother.coefficient, smoother.epsilon);
            values[j] = current;
        }
    }

    void store() const noexcept { smoother.current = arrived ? target : current; }

    MSmoother& smoother;
    const double target;
    double current;
    const bool arrived;
};

} // namespace

// GCC's straight-line vectoriser pairs the filters' history shifts here into vector moves and
// shuffles that cost more than they save (about a tenth of the core's time, measured). Vector or
// not, every operation and its rounding stay the same.
template <bool forgetting>
#if defined(__GNUC__) && ! defined(__clang__)
__attribute__ ((optimize ("no-tree-slp-vectorize")))
#endif
void BBDelay::runInLocals (double* samples, int n) noexcept
{
    // Locals whose address never leaves this function: stores to the samples or to a ring cannot
    // touch them, so the compiler keeps them in registers across those stores.
    FilterCopy<followerTaps, followerTaps> compressorTaps (compressorFollower), expanderTaps (expanderFollower);
    FilterCopy<antiAliasTaps, antiAliasTaps> antiAlias (antiAliasFilter);
    FilterCopy<reconstructionTaps, reconstructionTaps> reconstruction (reconstructionFilter);
    FilterCopy<postTaps, postTaps> post (postFilter);
    LineCopy main (mainLine), side (feedbackLine);
    std::conditional_t<forgetting, ForgottenSamples, NothingForgotten> mainForgotten (mainLine), sideForgotten (feedbackLine);

    const auto minDelay = static_cast<double> (minDelaySeconds);
    const auto maxDelay = static_cast<double> (maxDelaySeconds);

    const float levelDb = noiseLevelDb.load();

    if (levelDb != noiseGainDb)
    {
        noiseGainDb = levelDb;
        noiseGain = dbToGain (levelDb);
    }

    const float g = noiseGain;
    const bool noiseIsOn = noiseOn.load() != 0.0;
    const bool pingPong = pingPongFeedback.load();
    const double m = mix.load();

    Glide time (delaySmoother, delayTime.load());
    Glide clip (clipSmoother, static_cast<double> (clipAmount.load()));
    Glide texture (amountSmoother, amount.load());
    Glide depth (depthSmoother, modDepth.load());
    Glide regeneration (regenSmoother, regen.load());

    const double glideCoefficient = delayGlide.coefficient;
    double glideState = delayGlide.state;
    const float blockerCoefficient = dcBlocker.coefficient;
    float blockerState = dcBlocker.state;

    const double noiseG = noiseFilter.g, noiseH = noiseFilter.h, noiseGPlusDamping = noiseFilter.g + noiseFilter.damping;
    double noiseS1 = noiseFilter.s1, noiseS2 = noiseFilter.s2;

    double seconds = delaySeconds, blocked = dcBlocked, previousCompressed = compressorPrevious;
    double stage = stageValue, delayed = delayedValue, rebuilt = reconstructed, fed = feedback, previousOut = prevOut;
    double lastDelay = std::numeric_limits<double>::quiet_NaN(); // a NaN placement is ignored

    // Everything that does not depend on the signal in the loop, for one chunk ahead.
    double sweep[lfoChunk], scaled[lfoChunk], noiseIn[lfoChunk], delays[lfoChunk];
    double glidedAt[lfoChunk], depthAt[lfoChunk], clipAt[lfoChunk], textureAt[lfoChunk], regenAt[lfoChunk];
    float noiseOut[lfoChunk];
    double compressed[lfoChunk], outs[lfoChunk], antiAliasSums[lfoChunk], fromLine[lfoChunk], reconstructionSums[lfoChunk];
    size_t readAt[lfoChunk];
    double weightAt[lfoChunk], weightAfter[lfoChunk];

    double* const ring = main.ring;
    const size_t size = main.size;

    // The compressor, from the feedback of the sample before.
    auto compress = [&] (int j, double fedBefore) noexcept {
        const double env = compressorTaps.tick (std::abs (previousCompressed));
        const double divisor = env < 1.0e-4 ? 0.0101 : 0.01 + env;
        previousCompressed = (0.5 * scaled[j] + fedBefore) / divisor;
        compressed[j] = previousCompressed;
    };

    // Noise that follows the signal: scaled by the raw input and the last output.
    auto makeNoise = [&] (int j, double lastOut) noexcept {
        const auto nz = static_cast<float> (noiseIn[j] * std::clamp (lastOut, -0.99, 0.99));
        const double filteredNoise = NoiseLowPass::step (noiseG, noiseH, noiseGPlusDamping, noiseS1, noiseS2, static_cast<double> (nz));
        noiseOut[j] = noiseIsOn ? static_cast<float> (filteredNoise) * 160.0f : 0.0f;
    };

    // The signal entering the line: anti-aliased, clipped and blended with the noise.
    auto shape = [&] (int j, double antiAliased) noexcept {
        stage = antiAliased;
        const float k = IBlock::bbdClip (static_cast<float> (stage), static_cast<float> (clipAt[j]));
        const auto t = static_cast<float> (textureAt[j]);
        const auto s = static_cast<float> (stage);
        stage = (1.0f - t) * s + (noiseOut[j] + k) * t;
    };

    // From the reconstruction filter's output to the feedback and the sample's output.
    auto rebuild = [&] (int j, double fromReconstruction) noexcept {
        rebuilt = post.tick (fromReconstruction);
        rebuilt = expand (rebuilt, expanderTaps.tick (std::abs (rebuilt)));

        const auto xs = static_cast<float> (rebuilt);
        blockerState = OnePoleHP::next (blockerCoefficient, blockerState, xs);
        blocked = static_cast<double> (xs - blockerState);

        // The feedback is taken before the DC blocker.
        fed = regenAt[j] * 2.5 * rebuilt;

        if (pingPong)
        {
            side.setDelay (delays[j]);
            fed = side.tick (fed);
        }

        const double out = ((1.0 - m) * scaled[j] + m * blocked) / inputScale;
        previousOut = out;
        outs[j] = out;
    };

    for (int start = 0; start < n; start += lfoChunk)
    {
        const int length = std::min (lfoChunk, n - start);
        lfo.tick (sweep, length);

        // Whether every read of the chunk lies in samples written before it, so that the line can
        // be read for the whole chunk before it is written.
        bool readsAhead = true;
        size_t writeAt = main.inPoint;

        for (int j = 0; j < length; ++j)
        {
            const double x = boundedInput (samples[start + j]);

            scaled[j] = inputScale * x;
            noiseIn[j] = noise.tick() * g * x;
        }

        // The glides' values for the chunk: a glide that has arrived stays on its target.
        depth.fill (depthAt, length);
        clip.fill (clipAt, length);
        texture.fill (textureAt, length);
        regeneration.fill (regenAt, length);

        const auto glidedSamples = [&] {
            return static_cast<double> (static_cast<float> (std::clamp (glideState, minDelay, maxDelay) * sampleRate));
        };

        // The delay's 2 Hz glide ends on a value that one more step leaves as it is: from there
        // every step gives that value again while the time stays.
        if (time.arrived
            && OnePoleLP::next (glideCoefficient, glideState, std::clamp (time.target, minDelay, maxDelay)) == glideState)
        {
            seconds = std::clamp (time.target, minDelay, maxDelay);
            std::fill_n (glidedAt, length, glidedSamples());
        }
        else
        {
            time.fill (glidedAt, length);

            for (int j = 0; j < length; ++j)
            {
                seconds = std::clamp (glidedAt[j], minDelay, maxDelay);
                glideState = OnePoleLP::next (glideCoefficient, glideState, seconds);
                glidedAt[j] = glidedSamples();
            }
        }

        for (int j = 0; j < length; ++j)
        {
            const double glided = glidedAt[j];
            const auto swept = static_cast<float> (depthAt[j] * sweep[j] * glided * static_cast<double> (0.7f) + glided);
            const double delaySamples = std::max (std::min (static_cast<double> (swept), maxDelaySamples), 1.0);
            lastDelay = std::isnan (delaySamples) ? lastDelay : delaySamples;
            delays[j] = delaySamples;

            // The read at j touches the position d behind its write and the one after it: both lie
            // before the chunk's first write when d > j + 1.
            readsAhead = readsAhead && delaySamples > j + 1.0
                && DelayL::readPosition (delaySamples, writeAt, size, readAt[j], weightAfter[j], weightAt[j]);
            writeAt = writeAt + 1 == size ? 0 : writeAt + 1;
        }

        // Before anything reads the chunk from the lines.
        mainForgotten.silence (main, delays, length);

        if (pingPong)
            sideForgotten.silence (side, delays, length);

        if (readsAhead)
        {
            // The read side with the compressor, then the write side with the noise: two loops
            // whose samples overlap, where one loop through all of it waits on each sample's long
            // chain. Each holds one of the two long recurrences (compressor, noise filter).
            const double outBefore = previousOut;

            for (int j = 0; j < length; ++j)
            {
                const size_t at = readAt[j];
                const size_t after = at + 1 == size ? 0 : at + 1;
                fromLine[j] = ring[at] * weightAt[j] + ring[after] * weightAfter[j];
            }

            reconstruction.feedForward<lfoChunk> (fromLine, length, reconstructionSums);

            for (int j = 0; j < length; ++j)
            {
                compress (j, fed);
                rebuild (j, reconstruction.feedBack (reconstructionSums[j]));
            }

            delayed = fromLine[length - 1];

            antiAlias.feedForward<lfoChunk> (compressed, length, antiAliasSums);

            for (int j = 0; j < length; ++j)
            {
                makeNoise (j, j == 0 ? outBefore : outs[j - 1]);
                shape (j, antiAlias.feedBack (antiAliasSums[j]));
                ring[main.inPoint] = stage * main.gain;
                main.inPoint = main.inPoint + 1 == size ? 0 : main.inPoint + 1;
            }

            // As placing and ticking the line would leave it.
            const int last = length - 1;
            main.delay = delays[last];
            main.target = delays[last];
            main.alpha = weightAfter[last];
            main.omAlpha = weightAt[last];
            main.outPoint = readAt[last] + 1 == size ? 0 : readAt[last] + 1;
            main.output = delayed;
        }
        else
        {
            for (int j = 0; j < length; ++j)
            {
                compress (j, fed);
                makeNoise (j, previousOut);
                shape (j, antiAlias.tick (compressed[j]));
                main.setDelay (delays[j]);
                delayed = main.tick (stage);
                rebuild (j, reconstruction.tick (delayed));
            }
        }

        std::copy_n (outs, length, samples + start);
    }

    // The feedback line is placed every sample, ticked or not: only the last placement shows.
    if (! pingPong)
        side.setDelay (lastDelay);

    for (auto* glide : { &time, &clip, &texture, &depth, &regeneration })
        glide->store();

    delayGlide.state = glideState;
    dcBlocker.state = blockerState;
    noiseFilter.s1 = noiseS1;
    noiseFilter.s2 = noiseS2;

    delaySeconds = seconds;
    inputScaled = scaled[(n - 1) % lfoChunk];
    dcBlocked = blocked;
    compressorPrevious = previousCompressed;
    stageValue = stage;
    delayedValue = delayed;
    reconstructed = rebuilt;
    feedback = fed;
    prevOut = previousOut;

    compressorTaps.store();
    expanderTaps.store();
    antiAlias.store();
    reconstruction.store();
    post.store();
    main.store();
    side.store();
    mainForgotten.store();
    sideForgotten.store();
}

void BBDelay::process (double* samples, int n) noexcept
{
    if (filterSetPending.load (std::memory_order_relaxed) && filterSetPending.exchange (false, std::memory_order_acq_rel))
        loadFilterSet (bbdType.load());

    if (n <= 0)
        return;

    // Only after a rare reset does a line hold samples from before its forget(); the block that
    // reads them as silence is kept apart, so that the usual one does not carry the check.
    if (mainLine.isForgetting() || feedbackLine.isForgetting())
        runInLocals<true> (samples, n);
    else
        runInLocals<false> (samples, n);
}

double BBDelay::tick (double input) noexcept
{
    process (&input, 1);
    return input;
}

} // namespace stk
