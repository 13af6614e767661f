#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look-and-feel of the browser's name editors: a translucent black background, so the panel
    behind shows through whatever background colour the editor has. */
class TreeEditorLAF : public juce::LookAndFeel_V4
{
public:
    TreeEditorLAF() = default;
    ~TreeEditorLAF() override = default;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};
