#include "PluginEditor.h"

#include "processor/PluginProcessor.h"

#include <cmath>

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    if (processor.wrapperTypeName.equalsIgnoreCase ("AAX")
        && ! processor.apvts.state.getChildWithName (juce::Identifier (Globals::pEXTRATree)).isValid())
    {
        processor.presetUtils.apvts = &processor.apvts;
        processor.presetUtils.undoManager = &processor.undoManager;
        processor.presetUtils.loadDefaultPreset (processor);
    }

    const auto width = (double) processor.getEXTRAState (Globals::pWindowWidth, Globals::pEXTRATree);
    const auto height = (double) processor.getEXTRAState (Globals::pWindowHeight, Globals::pEXTRATree);

    // A stored size is taken only when it keeps the window's aspect.
    if (width > 0.0 && height > 0.0 && (int) std::floor (width / height * 10.0) == 16)
        setSize ((int) width, (int) height);
    else
        setSize (defaultWidth, defaultHeight);

    processor.previousVersion = processor.getEXTRAState (Globals::pVersion, Globals::pEXTRATree).toString();
    processor.setEXTRAState ("2.5.2", Globals::pVersion, Globals::pEXTRATree);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}
