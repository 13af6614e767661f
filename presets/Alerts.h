#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The one way the preset browser and the folder tree report a failed file operation.
namespace Alerts
{
/** Shows a non-blocking message box with the warning icon, the title, the text and one "OK"
    button; or hands the alert to the sink in force. Message thread only. */
void show (const juce::String& title, const juce::String& text);

/** The refusal of a folder name that the Favorites entry holds. */
juce::String reservedForFavourites (const juce::String& name);

/** Sends every alert to the given function instead of the screen while it lives; sinks nest.
    Tests use it to record what the user would have been told. */
class ScopedSink
{
public:
    using Sink = std::function<void (const juce::String& title, const juce::String& text)>;

    explicit ScopedSink (Sink sink);
    ~ScopedSink();

    ScopedSink (const ScopedSink&) = delete;
    ScopedSink& operator= (const ScopedSink&) = delete;

private:
    Sink previous;
};
} // namespace Alerts
