#include "dsp/SineWave.h"

#include <mutex>

namespace stk
{

StkFrames SineWave::table_;

namespace
{
std::once_flag tableFilled;
}

SineWave::SineWave (Stk& ctx) : Generator (ctx)
{
    // Instances can be built on several threads at once: the table is filled exactly once.
    std::call_once (tableFilled, [] {
        StkFrames filled (0.0, tableSize + 1, 1);

        // The table's own value of 2 pi, slightly shorter than full precision.
        const double twoPi = 6.28318530717958;

        for (unsigned int i = 0; i <= tableSize; ++i)
            filled[i] = std::sin (twoPi * i / tableSize);

        table_ = filled;
    });

    context->addSampleRateAlert (this);
}

SineWave::~SineWave()
{
    context->removeSampleRateAlert (this);
}

void SineWave::sampleRateChanged (double newRate, double oldRate)
{
    if (! context->ignoreSampleRateChange)
        rate = oldRate * rate / newRate;
}

StkFrames& SineWave::tick (StkFrames& frames, unsigned int channel)
{
    return tickFrames (frames, channel, "SineWave::tick(): channel and StkFrames arguments are incompatible!",
                       [this] (double) {
                           return tick();
                       });
}

} // namespace stk
