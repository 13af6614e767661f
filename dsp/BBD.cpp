#include "dsp/BBD.h"

#include <algorithm>
#include <cmath>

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
struct FilterSet
{
    std::vector<double> antiAliasB, antiAliasA;
    std::vector<double> reconstructionB, reconstructionA;
    std::vector<double> postB, postA;
};

// Both sets have the same orders, so switching between them only overwrites values.
FilterSet& filterSet (int type)
{
    static FilterSet vintage {
        { 2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252, 0.01781338547909389,
          0.011916614276706006, 0.0035167456678036435, 0.0003410959923962533, 6.65645917792087e-06 },
        { 1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445, 1.8582518032024018,
          0.3078982162978644, -0.4814563958537805, -0.07721597509005941 },
        { 0.0005151601331843709, 0.030418215224448347, 0.06752981661722374, 0.04770540623300939,
          0.01033396947561468, 1.106873510238544e-05 },
        { 1.0, -0.6330030906668338, -1.1645664309142019, 0.7652950860778727, 0.3377612775125676,
          -0.14897208486870764 },
        { 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 },
        { 1.0, -1.756724927511374, 0.9080592120760752 }
    };

    static FilterSet modern {
        { 0.00011524637375259772, 0.0008067245944403112, 0.0024201739579439163, 0.0040336232632398605,
          0.0040336232632398605, 0.0024201739579439163, 0.0008067245944403112, 0.00011524637375259772 },
        { 1.0, -4.065402507781982, 7.482081890106201, -7.956027030944824, 5.237901210784912,
          -2.1237502098083496, 0.4891895055770874, -0.04924096167087555 },
        { 0.010611912235617638, 0.05305955931544304, 0.10611911863088608, 0.10611911863088608,
          0.05305955931544304, 0.010611912235617638 },
        { 1.0, -1.6448489427566528, 1.5866152048110962, -0.8048818707466125, 0.22994911670684814,
          -0.02725226804614067 },
        { 0.22019469738006592, 0.44038939476013184, 0.22019469738006592 },
        { 1.0, -0.307566374540329, 0.18834516406059265 }
    };

    return type == 0 ? vintage : modern;
}

constexpr double inputScale = static_cast<double> (0.3f);
constexpr unsigned long constructionMaxDelay = 18ul * 44100ul + 1ul;

float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}
} // namespace

BBDelay::BBDelay (Stk& context)
    : maxDelaySamples (std::floor (18.0 * 44100.0)),
      mainLine (context, 10000.0, constructionMaxDelay),
      feedbackLine (context, 10000.0, static_cast<unsigned long> (std::floor (18.0 * 44100.0)) + 1ul),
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

    maxDelaySamples = std::floor (static_cast<double> (maxDelaySeconds) * sampleRate);

    for (auto* line : { &mainLine, &feedbackLine })
    {
        line->clear();
        line->setMaximumDelay (static_cast<unsigned long> (maxDelaySamples) + 1ul);
        line->setDelay (maxDelaySamples);
    }

    // Nothing ticks yet, so the set can be loaded here directly.
    loadFilterSet (bbdType.load());

    // An 8.2 ms RC envelope, fixed at the construction rate of 44100 Hz.
    const double t = static_cast<double> (1.0f / 44100.0f);
    const double e = t / (0.0082 + t);
    std::vector<double> followerB { e, 0.0 };
    std::vector<double> followerA { 1.0, e - 1.0 };

    for (auto* follower : { &compressorFollower, &expanderFollower })
    {
        follower->clear();
        follower->setCoefficients (followerB, followerA, false);
    }

    dcBlocker.setCutoff (50.0);
    delayGlide.setCutoff (2.0);

    // The noise filter is prepared again by prepareBBD; preparing it now keeps an early tick safe.
    prepareNoiseFilter ({ 44100.0, 256, 1 });

    noiseGainDb = noiseLevelDb.load();
    noiseGain = dbToGain (noiseGainDb);
}

void BBDelay::prepareNoiseFilter (juce::dsp::ProcessSpec spec)
{
    // Only channel 0 is read, but it must exist.
    spec.numChannels = std::max<juce::uint32> (spec.numChannels, 1);

    noiseFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    noiseFilter.setCutoffFrequency (100.0);
    noiseFilter.setResonance (0.707);
    noiseFilter.prepare (spec);
}

void BBDelay::prepareBBD (juce::dsp::ProcessSpec spec)
{
    // A rate that is not a positive number cannot size the lines: keep the current preparation.
    if (! (spec.sampleRate > 0.0) || ! std::isfinite (spec.sampleRate))
        return;

    sampleRate = spec.sampleRate;
    maxDelaySamples = std::floor (static_cast<double> (maxDelaySeconds) * sampleRate);

    mainLine.setMaximumDelay (static_cast<unsigned long> (maxDelaySamples) + 1ul);
    feedbackLine.setMaximumDelay (static_cast<unsigned long> (maxDelaySamples) + 1ul);

    setLfoIncrement (lfoRate.load() * 2048.0 / lfo.context->sampleRate.load());

    dcBlocker.setCutoff (50.0);
    delayGlide.setCutoff (2.0);

    prepareNoiseFilter (spec);

    for (auto* s : { &depthSmoother, &amountSmoother, &regenSmoother, &delaySmoother, &clipSmoother })
        s->prepare (spec, static_cast<double> (1.0e-4f));

    amountSmoother.current = amount.load();
    regenSmoother.current = regen.load();
    delaySmoother.current = delayTime.load();
    clipSmoother.current = 1.0;
}

void BBDelay::setBBDFilters()
{
    filterSetPending.store (true, std::memory_order_release);
}

void BBDelay::loadFilterSet (int type)
{
    auto& set = filterSet (type);

    antiAliasFilter.clear();
    antiAliasFilter.setCoefficients (set.antiAliasB, set.antiAliasA, false);
    reconstructionFilter.clear();
    reconstructionFilter.setCoefficients (set.reconstructionB, set.reconstructionA, false);
    postFilter.clear();
    postFilter.setCoefficients (set.postB, set.postA, false);
}

double BBDelay::tick (double input) noexcept
{
    if (filterSetPending.load (std::memory_order_relaxed) && filterSetPending.exchange (false, std::memory_order_acq_rel))
        loadFilterSet (bbdType.load());

    // A NaN or infinity from outside would stay in the feedback loop for good.
    if (! std::isfinite (input))
        input = 0.0;

    const auto minDelay = static_cast<double> (minDelaySeconds);
    const auto maxDelay = static_cast<double> (maxDelaySeconds);

    delaySeconds = std::clamp (delaySmoother.step (delayTime.load()), minDelay, maxDelay);

    const float levelDb = noiseLevelDb.load();

    if (levelDb != noiseGainDb)
    {
        noiseGainDb = levelDb;
        noiseGain = dbToGain (levelDb);
    }

    const float g = noiseGain;

    inputScaled = inputScale * input;

    // Compressor in front of the delay; the divisor never falls below 0.01.
    const double env = compressorFollower.tick (std::abs (compressorPrevious));
    const double divisor = env < 1.0e-4 ? 0.0101 : 0.01 + env;
    const double compressed = (0.5 * inputScaled + feedback) / divisor;
    compressorPrevious = compressed;

    stageValue = antiAliasFilter.tick (compressed);

    const double l = lfo.tick();

    delayGlide.process (delaySeconds);

    prevOut = std::clamp (prevOut, -0.99, 0.99);

    // Noise that follows the signal: scaled by the raw input and the last output.
    const double r = noise.tick();
    const auto n = static_cast<float> (r * g * input * prevOut);
    const double filteredNoise = noiseFilter.processSample (0, static_cast<double> (n));
    const float noiseOut = noiseOn.load() != 0.0 ? static_cast<float> (filteredNoise) * 160.0f : 0.0f;

    const double w = clipSmoother.step (static_cast<double> (clipAmount.load()));
    const float k = IBlock::bbdClip (static_cast<float> (stageValue), static_cast<float> (w));

    const auto t = static_cast<float> (amountSmoother.step (amount.load()));
    const auto s = static_cast<float> (stageValue);
    stageValue = (1.0f - t) * s + (noiseOut + k) * t;

    const auto glided = static_cast<float> (std::clamp (delayGlide.state, minDelay, maxDelay) * sampleRate);
    const double p = depthSmoother.step (modDepth.load());
    const auto swept = static_cast<float> (p * l * static_cast<double> (glided) * static_cast<double> (0.7f)
                                           + static_cast<double> (glided));
    const double delaySamples = std::max (std::min (static_cast<double> (swept), maxDelaySamples), 1.0);
    mainLine.setDelay (delaySamples);
    feedbackLine.setDelay (delaySamples);

    delayedValue = mainLine.tick (stageValue);

    reconstructed = postFilter.tick (reconstructionFilter.tick (delayedValue));

    reconstructed = reconstructed * expanderFollower.tick (std::abs (reconstructed));

    dcBlocked = dcBlocker.process (reconstructed);

    // The feedback is taken before the DC blocker.
    feedback = regenSmoother.step (regen.load()) * 2.5 * reconstructed;

    if (pingPongFeedback.load())
        feedback = feedbackLine.tick (feedback);

    const double m = mix.load();
    const double out = ((1.0 - m) * inputScaled + m * dcBlocked) / 0.30000001192092896;
    prevOut = out;
    return out;
}

} // namespace stk
