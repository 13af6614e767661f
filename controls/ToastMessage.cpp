/*
 * A ToastMessage shows a message over a parent component, fading it in, holding it, then fading it
 * out. print() attaches the toast to the parent and starts the fade-in timer. The three timers
 * then hand over to each other in turn (fade-in, hold, fade-out), and each tick changes alpha.
 * paintOverChildren draws the text in a rounded box using the current alpha.
 */
#include "controls/ToastMessage.h"

namespace
{
// Texts longer than this many characters get a 600 by 40 box and up to two lines.
constexpr int longTextLength = 60;
// At one step per 25 ms tick, a fade from 0 to 1 takes five ticks, about 125 ms.
constexpr float fadeStep = 0.2f;
} // namespace

ToastMessage::ToastMessage()
{
    setOpaque (false);
    // The toast itself takes no clicks, but its children still can.
    setInterceptsMouseClicks (false, true);
}

ToastMessage::~ToastMessage()
{
    stopTimer (fadeInTimer);
    stopTimer (holdTimer);
    stopTimer (fadeOutTimer);
}

void ToastMessage::print (juce::String message, juce::Component* parent)
{
    if (parent == nullptr)
        return;

    setVisible (true);

    // Re-parenting happens only when the parent changes, so printing again to the same parent does
    // not add the toast twice.
    if (getParentComponent() != parent)
        parent->addChildComponent (this);

    // The toast lives inside parent, so it covers parent's local area wherever parent sits.
    setBounds (parent->getLocalBounds());

    showing = true;
    text = std::move (message);

    // A print that arrives during the fade-out reverses it from the current alpha. A print during
    // the hold reaches alpha 1 on the first tick, which restarts the four-second hold.
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, 25);
}

void ToastMessage::timerCallback (int timerId)
{
    switch (timerId)
    {
        case fadeInTimer:
            alpha += fadeStep;

            if (alpha >= 1.0f)
            {
                alpha = 1.0f;
                stopTimer (fadeInTimer);
                startTimer (holdTimer, 4000);
            }
            break;

        case holdTimer:
            stopTimer (holdTimer);
            startTimer (fadeOutTimer, 25);
            break;

        case fadeOutTimer:
            alpha -= fadeStep;

            // The threshold is 0.1 rather than exactly 0 because repeated float steps may not land
            // on 0; alpha is then forced to 0.
            if (alpha <= 0.1f)
            {
                stopTimer (fadeOutTimer);
                showing = false;
                text.clear();
                alpha = 0.0f;
            }
            break;

        default:
            return;
    }

    // Only the text box, clipped to the component, is repainted. If the box is still empty,
    // nothing is repainted.
    const auto dirty = textArea.getIntersection (getLocalBounds());

    if (! dirty.isEmpty())
        repaint (dirty);
}

void ToastMessage::paintOverChildren (juce::Graphics& g)
{
    if (! showing)
        return;

    const auto longText = text.length() > longTextLength;

    // Shorter texts keep the area the last longer one set.
    if (longText)
        textArea = { (int) ((float) getWidth() * 0.5f - 300.0f), (int) ((float) getHeight() * 0.25f - 20.0f), 600, 40 };

    g.setColour (juce::Colours::black);
    // At full alpha the box is 80 percent opaque while the text is fully opaque.
    g.setOpacity (0.8f * alpha);
    g.fillRoundedRectangle (textArea.toFloat(), 5.0f);

    g.setFont (juce::Font (32.0f, juce::Font::plain));
    g.setColour (juce::Colours::white);
    g.setOpacity (alpha);
    g.drawFittedText (text, textArea, juce::Justification::centred, longText ? 2 : 1);
}
