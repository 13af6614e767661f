#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testsupport
{
/** Runs the message loop in short slices until the condition holds or the deadline passes, and
    answers whether it holds. For anything that comes from a timer, a worker or another thread:
    on a busy machine it comes late, never at a fixed time. The deadline only bounds a fault. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, double deadlineSeconds = 10.0)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + deadlineSeconds * 1000.0;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}
} // namespace testsupport
