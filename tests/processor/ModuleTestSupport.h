#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include "dsp/Stk.h"

#include <functional>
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

inline double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Runs the message loop (the reset timers live on it) in short slices until the condition holds
// or the time-out passes; returns the milliseconds elapsed since `since`, or -1 on time-out.
inline double dispatchUntil (const std::function<bool()>& condition, double since, double timeoutMs = 3000.0)
{
    while (nowMs() - since < timeoutMs)
    {
        if (condition())
            return nowMs() - since;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return condition() ? nowMs() - since : -1.0;
}

inline void dispatchFor (double ms)
{
    const auto start = nowMs();
    dispatchUntil ([] {
        return false;
    },
                   start, ms);
}
} // namespace moduletest
