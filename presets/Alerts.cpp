/*
 * Routes the preset browser's alerts either to a warning message box or to a replaceable sink held
 * in a function-local static. ScopedSink swaps its function in and restores the previous one when
 * it is destroyed.
 */
#include "Alerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Alerts
{
namespace
{
ScopedSink::Sink& currentSink()
{
    static ScopedSink::Sink sink;
    return sink;
}
} // namespace

void show (const juce::String& title, const juce::String& text)
{
    if (auto& sink = currentSink())
        sink (title, text);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK");
}

juce::String reservedForFavourites (const juce::String& name)
{
    return "The name \"" + name + "\" is reserved here for the Favorites.";
}

ScopedSink::ScopedSink (Sink sink) : previous (std::move (currentSink()))
{
    currentSink() = std::move (sink);
}

ScopedSink::~ScopedSink()
{
    // Nested sinks unwind to the right one only if they are destroyed in reverse order of
    // creation.
    currentSink() = std::move (previous);
}
} // namespace Alerts
