#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

/** The plug-in window. */
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;

    static constexpr int defaultWidth = 1001;
    static constexpr int defaultHeight = 609;

private:
    PluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
