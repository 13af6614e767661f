/*
 * Shows a caption whose text comes from textFn and fades it with four timers. The fade timers only
 * change the fade level: fade-in adds 0.25 per tick up to 1, then starts a one-second hold, and
 * the hold starts a fade-out that subtracts 0.1 every 50 ms down to 0. The 30 ms refresh reads the
 * text, repaints, and applies the level as the component's alpha, so each step shows within one
 * refresh.
 */
#include "controls/LabelComponent.h"

LabelComponent::LabelComponent (std::function<juce::String()>&& textFunction)
    : textFn (std::move (textFunction))
{
    setOpaque (false);
    // Neither the label nor any child takes clicks, so they reach whatever lies beneath.
    setInterceptsMouseClicks (false, false);
    startTimer (refreshTimer, 30);
}

LabelComponent::~LabelComponent()
{
    for (auto id : { fadeInTimer, fadeOutTimer, holdTimer, refreshTimer })
        stopTimer (id);
}

void LabelComponent::timerCallback (int timerId)
{
    // The fade timers only move the level; the refresh shows it.
    switch (timerId)
    {
        case fadeInTimer:
            // Starting from 0 at the owner's 25 ms rate, four ticks reach full level in about 100
            // ms.
            fade += 0.25f;

            if (fade >= 1.0f)
            {
                fade = 1.0f;
                stopTimer (fadeInTimer);
                startTimer (holdTimer, 1000);
            }
            break;

        case holdTimer:
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, 50);
            break;

        case fadeOutTimer:
            // A full level needs about ten ticks, roughly half a second, to reach 0.
            fade -= 0.1f;

            if (fade <= 0.0f)
            {
                fade = 0.0f;
                stopTimer (fadeOutTimer);
            }
            break;

        case refreshTimer:
            text = textFn();
            repaint();
            setAlpha (fade);
            break;

        default:
            break;
    }
}

void LabelComponent::paint (juce::Graphics& g)
{
    // The whole component is the text area, behind a mostly opaque black fill.
    textArea = getLocalBounds();

    g.setColour (juce::Colour (0xCC000000));
    g.fillRect (textArea);

    g.setFont (juce::Font ((float) getHeight() * 0.85f, juce::Font::plain));
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, textArea, juce::Justification::centred, 1);
}
