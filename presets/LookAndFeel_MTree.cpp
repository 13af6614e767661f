/*
 * Draws a folder row's open/close mark as a white chevron and ignores the background colour passed
 * in.
 */
#include "LookAndFeel_MTree.h"

void LookAndFeel_MTree::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                  bool isItemOpen, bool isMouseOver)
{
    const float cx = area.getX() + 0.5f * area.getWidth();
    const float cy = area.getY() + 0.5f * area.getHeight();
    // The arm length s is 35 % of the box's shorter side; a closed item's tip sits 0.6 s right of
    // centre, an open item's 0.6 s below it.
    const float s = 0.35f * juce::jmin (area.getWidth(), area.getHeight());

    juce::Path chevron;

    if (isItemOpen)
    {
        chevron.startNewSubPath (cx - s, cy - 0.5f * s);
        chevron.lineTo (cx, cy + 0.6f * s);
        chevron.lineTo (cx + s, cy - 0.5f * s);
    }
    else
    {
        chevron.startNewSubPath (cx - 0.4f * s, cy - s);
        chevron.lineTo (cx + 0.6f * s, cy);
        chevron.lineTo (cx - 0.4f * s, cy + s);
    }

    // The chevron is fully opaque under the mouse and has alpha 0xe6 otherwise.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isMouseOver ? 0xff : 0xe6)));
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
