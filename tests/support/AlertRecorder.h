#pragma once

#include "presets/Alerts.h"

#include <utility>
#include <vector>

namespace testsupport
{
/** Records every alert shown while it lives, instead of opening message boxes. */
struct AlertRecorder
{
    std::vector<std::pair<juce::String, juce::String>> alerts;

    Alerts::ScopedSink sink { [this] (const juce::String& title, const juce::String& text) {
        alerts.emplace_back (title, text);
    } };
};
} // namespace testsupport
