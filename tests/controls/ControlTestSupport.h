#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace controltest
{
inline void runMessageLoop (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// A left-button mouse event on component, for handlers that are called directly.
inline juce::MouseEvent mouseEventOn (juce::Component& component)
{
    const juce::Point<float> p;
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, p, now, 1, false };
}
} // namespace controltest
