#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "processor/PluginProcessor.h"
#include "support/ProcessorSupport.h"

namespace paneltest
{
using testsupport::setPlain;

inline float plain (PluginProcessor& p, const juce::String& id)
{
    auto* param = p.apvts.getParameter (id);
    return param->convertFrom0to1 (param->getValue());
}

/** Lets posted messages and asynchronous notifications run. */
inline void runMessageLoop (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline void makeMono (PluginProcessor& p)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (layout));
}

/** A press at the centre of a component, as the panels' mouse listeners receive it. */
inline juce::MouseEvent pressOn (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, centre, now, 1, false };
}

/** Replaces a panel's key and pointer state: the given keys, and the pointer over exactly the
    listed components. */
template <typename Panel>
void injectPointer (Panel& panel, const juce::ModifierKeys& keys, std::vector<const juce::Component*> under)
{
    panel.pointer.modifiers = [keys] {
        return keys;
    };
    panel.pointer.isOverOrDragging = [under] (const juce::Component& c) {
        return std::find (under.begin(), under.end(), &c) != under.end();
    };
}

} // namespace paneltest
