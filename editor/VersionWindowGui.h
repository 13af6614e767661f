#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "resources/ImageStore.h"

class PluginProcessor;

/** The About window: logo, product name and version, build date, copyright line, plug-in format
    and operating system, and a link to the maker's site. The editor places it and decides when
    it shows, through showState. */
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor& processor);
    ~VersionWindowGui() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The lines shown beside the logo. */
    juce::String aboutText() const;

    /** Stored in every state as the version that wrote it; never reformat. */
    inline static const juce::String productVersion { "2.5.2" };
    inline static const juce::String makerName { "Orvanta" };
    inline static const juce::String siteAddress { "https://orvanta.example" };

    // Given its address at construction: JUCE 7.0.5's URL assignment copies an empty memory block
    // through memcpy with a null pointer, which the sanitizers rightly reject.
    juce::HyperlinkButton webLink { siteAddress, juce::URL (siteAddress) };
    juce::String version;
    juce::String buildDate;
    juce::String buildYear;
    int showState;
    int lastShowState;
    int refWidth;
    int refHeight;
    PluginProcessor* processor;
    juce::Image logo;

private:
    std::unique_ptr<ImageStore::Request> logoRequest; // logo stays null until decoded

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
