#pragma once

#include "dsp/LatestUpdate.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

/**
    One-channel gain processor keyed by a separate signal, used as a ducker.

    Every sample the key's squared level is smoothed by a one-pole detector and compared with
    the threshold; the signal passing through is scaled by the gain of the current mode.

    Settings may be changed from any thread while the audio thread runs processSample: each one
    is a single atomic word, so a sample sees either the old or the new value of each field. The
    two time coefficients are derived by one caller at a time from the latest settings.
*/
template <typename SampleType>
class MCompressor
{
public:
    enum OpMode : int
    {
        duck = 0,        // turned down while the key is above the threshold
        inverseDuck = 1, // turned down while the key is below the threshold
        gate = 2         // as inverseDuck with five times the slope; any other value behaves so
    };

    MCompressor() { updateCoefficients(); }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        // A nonsensical rate would turn the coefficients into NaN; keep the previous one instead.
        if (spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate))
        {
            sampleRate.store (spec.sampleRate, std::memory_order_relaxed);
            expFactor.store (-2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate,
                             std::memory_order_relaxed);
        }

        updateCoefficients();
        envelope = 0.0f;
    }

    void setThreshold (double newThresholdDb)
    {
        thresholdDb.store (newThresholdDb, std::memory_order_relaxed);
        updateCoefficients();
    }

    void setRatio (double newRatio)
    {
        ratio.store (newRatio, std::memory_order_relaxed);
        updateCoefficients();
    }

    // The attack time of the ducker is fixed by design; the argument is ignored.
    void setAttack (double)
    {
        attackMs.store (70.0, std::memory_order_relaxed);
        updateCoefficients();
    }

    void setRelease (double newReleaseMs)
    {
        releaseMs.store (newReleaseMs, std::memory_order_relaxed);
        updateCoefficients();
    }

    // The knee of the ducker is fixed by design; the argument is ignored.
    void setKnee (double)
    {
        kneeDb.store (2.0, std::memory_order_relaxed);
        updateCoefficients();
    }

    void setOpMode (OpMode mode)
    {
        opMode.store (mode, std::memory_order_relaxed);
        updateCoefficients();
    }

    SampleType processSample (SampleType key, SampleType input) noexcept
    {
        const double q = (double) key * (double) key;
        const double c = q > (double) envelope ? attackCoef.load (std::memory_order_relaxed)
                                               : releaseCoef.load (std::memory_order_relaxed);
        double e = q + c * ((double) envelope - q);

        // The envelope is the only state and nothing else resets it: one NaN or infinite key
        // sample would otherwise silence or poison the output for good.
        if (! std::isfinite (e))
            e = 0.0;

        envelope = (float) e;

        const double level = std::sqrt (e);
        const double levelDb = level > 0.0 ? std::max (-100.0, 20.0 * std::log10 (level)) : -100.0;

        const auto d = (float) (levelDb - thresholdDb.load (std::memory_order_relaxed));
        const auto o = 1.0f / (float) ratio.load (std::memory_order_relaxed) - 1.0f;
        const auto k = (float) kneeDb.load (std::memory_order_relaxed);
        const auto mode = opMode.load (std::memory_order_relaxed);

        const float r = gainDb (mode, d, o, k);
        const float g = r <= -100.0f ? 0.0f : std::pow (10.0f, r / 20.0f);

        if (mode == duck)
            return (SampleType) ((double) input * (double) g);

        return (SampleType) ((double) input / (double) g);
    }

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> thresholdDb { 0.0 };
    std::atomic<double> ratio { 1.0 };
    std::atomic<double> attackMs { 1.0 };
    std::atomic<double> releaseMs { 100.0 };
    std::atomic<double> kneeDb { 0.0 };
    std::atomic<OpMode> opMode { inverseDuck };
    std::atomic<double> expFactor { -0.142 };
    std::atomic<double> attackCoef { 0.0 };
    std::atomic<double> releaseCoef { 0.0 };

    // Written and read by the audio thread only (and by prepare, which never runs alongside it).
    float envelope = 0.0f;

private:
    double coefficientFor (double timeMs) const noexcept
    {
        return timeMs < 0.001 ? 0.0 : std::exp (expFactor.load (std::memory_order_relaxed) / timeMs);
    }

    void updateCoefficients() noexcept
    {
        coefficientUpdate.run ([this] {
            attackCoef.store (coefficientFor (attackMs.load (std::memory_order_relaxed)), std::memory_order_relaxed);
            releaseCoef.store (coefficientFor (releaseMs.load (std::memory_order_relaxed)), std::memory_order_relaxed);
        });
    }

    LatestUpdate coefficientUpdate;

    // Gain change in dB; d is the key level relative to the threshold, o = 1/ratio - 1 and
    // k the knee width. A knee of zero or less is a hard knee (the parabola would divide by it).
    static float gainDb (OpMode mode, float d, float o, float k) noexcept
    {
        const float h = k * 0.5f;

        if (mode == duck)
        {
            if (k <= 0.0f)
                return d > 0.0f ? o * d : 0.0f;

            if (d <= -h)
                return 0.0f;

            if (d <= h)
                return o * (d + h) * (d + h) / (2.0f * k);

            return o * d;
        }

        const float slope = mode == inverseDuck ? 1.0f : 5.0f;

        if (k <= 0.0f)
            return d < 0.0f ? slope * o * d : 0.0f;

        if (d >= h)
            return 0.0f;

        if (d >= -h)
            return -slope * o * (d - h) * (d - h) / (2.0f * k);

        return slope * o * d;
    }
};

extern template class MCompressor<float>;
extern template class MCompressor<double>;
