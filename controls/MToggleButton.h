#pragma once

#include "controls/RelativeHit.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A switch that takes clicks only inside relHitRect (fractions of its size). The default lies
// outside the button, so it takes no clicks until its owner sets the rectangle.
class MToggleButton : public juce::ToggleButton
{
public:
    MToggleButton() = default;
    ~MToggleButton() override = default;

    bool hitTest (int x, int y) override
    {
        return isInRelativeRect (relHitRect, (float) x, (float) y, (float) getWidth(), (float) getHeight());
    }

    void paint (juce::Graphics& g) override { juce::ToggleButton::paint (g); }

    float relHitRect[4] { 1.0f, 1.0f, 1.0f, 1.0f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};
