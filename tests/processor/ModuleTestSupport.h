#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/Stk.h"

#include <memory>

namespace moduletest
{
// An effect module on its own processing context, prepared for the given rate and block.
template <typename Module>
struct PreparedModule
{
    PreparedModule (double rate, int channels, int blockSize)
    {
        context.showWarnings = false;
        context.setSampleRate (rate);
        module = std::make_unique<Module> (context);
        module->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
    }

    stk::Stk context;
    std::unique_ptr<Module> module;
};

inline void fillRandom (juce::AudioBuffer<double>& b, juce::Random& random, double peak = 0.5)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, (random.nextDouble() * 2.0 - 1.0) * peak);
}
} // namespace moduletest
