#pragma once

#include "MTreeView.h"

/** The folder tree's look: the open/close mark of a folder row is a white chevron, pointing
    right when the folder is closed and down when it is open. */
class LookAndFeel_MTree : public juce::LookAndFeel_V4,
                          public MTreeView::LookAndFeelMethods
{
public:
    ~LookAndFeel_MTree() override = default;

    /** Serves both the framework's tree operation and the tree view's own. */
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isItemOpen, bool isMouseOver) override;

    bool areLinesDrawnForMTreeView (MTreeView&) override { return false; }
    int getMTreeViewIndentSize (MTreeView&) override { return 18; }
};
