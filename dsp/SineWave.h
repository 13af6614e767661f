#pragma once

#include "dsp/Stk.h"

#include <cmath>
#include <cstdint>

namespace stk
{

// Sine oscillator on a 2048-point table shared by every oscillator of the process. The phase
// (time) and its increment (rate) are in table samples; owners write them directly, and a
// frequency f is rate = f * 2048 / sampleRate.
class SineWave : public Generator
{
public:
    static constexpr unsigned int tableSize = 2048;

    explicit SineWave (Stk& ctx);
    ~SineWave() override;

    SineWave (const SineWave&) = delete;
    SineWave& operator= (const SineWave&) = delete;

    // Keeps the frequency across a rate change, unless the context says not to.
    void sampleRateChanged (double newRate, double oldRate) override;

    double tick() noexcept
    {
        double t = time;

        if (! (t >= 0.0 && t < static_cast<double> (tableSize)))
            t = wrap (t);

        iIndex = static_cast<uint32_t> (t);
        alpha = t - static_cast<double> (iIndex);

        const double* table = table_.data;
        const double out = table[iIndex] + alpha * (table[iIndex + 1] - table[iIndex]);

        time = t + rate;
        lastFrame[0] = out;
        return out;
    }

    StkFrames& tick (StkFrames& frames, unsigned int channel) override;

    // n single-sample ticks into destination, with the phase held in a local meanwhile.
    void tick (double* destination, int n) noexcept
    {
        const double* table = table_.data;
        const double increment = rate;
        double t = time;
        double out = lastFrame[0];
        uint32_t index = iIndex;
        double weight = alpha;

        for (int i = 0; i < n; ++i)
        {
            if (! (t >= 0.0 && t < static_cast<double> (tableSize)))
                t = wrap (t);

            index = static_cast<uint32_t> (t);
            weight = t - static_cast<double> (index);
            out = table[index] + weight * (table[index + 1] - table[index]);
            t += increment;
            destination[i] = out;
        }

        time = t;
        iIndex = index;
        alpha = weight;
        lastFrame[0] = out;
    }

    RelaxedAtomic<double> time { 0.0 };
    RelaxedAtomic<double> rate { 1.0 };
    uint32_t iIndex = 0;
    double alpha = 0.0;

    static StkFrames table_;

private:
    // Brings a phase into [0, 2048); a phase that is not finite restarts at 0 rather than looping
    // forever.
    static double wrap (double t) noexcept
    {
        constexpr auto size = static_cast<double> (tableSize);

        if (! std::isfinite (t))
            return 0.0;

        t = std::fmod (t, size);

        if (t < 0.0)
            t += size;

        if (t >= size)
            t -= size;

        return t;
    }
};

} // namespace stk
