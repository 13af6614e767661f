/*
 * Paints every name editor's background with one translucent black fill.
 */
#include "TreeEditorLAF.h"

void TreeEditorLAF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    g.fillAll();
}
