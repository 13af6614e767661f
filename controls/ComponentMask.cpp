#include "controls/ComponentMask.h"

ComponentMask::ComponentMask()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

ComponentMask::~ComponentMask() = default;

void ComponentMask::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Square top, rounded bottom: the rounded rectangle covers only the lower part.
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, getWidth(), (int) (h * 0.9f));
    g.fillRoundedRectangle (0.0f, h * 0.6f, w, h * 0.4f, 0.02f * w);
}
