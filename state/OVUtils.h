#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Finds, creates and loads the Default preset of the presets folder. */
class OVUtils
{
public:
    /** Loads "Default" from the presets folder into the processor, first writing it from the
        current state when it is missing. Failures leave the processor with the state it has. */
    void loadDefaultPreset (juce::AudioProcessor& processor);

    juce::File presetsFolder;
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    juce::UndoManager* undoManager = nullptr;
};
