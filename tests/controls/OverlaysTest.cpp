/*
 * Checks the label's fade timers tick by tick, that the mask and label overlays let clicks
 * through, and the mask's shape. Timers are driven by calling timerCallback with their ids. The
 * label's alpha takes the fade value only at a refresh tick, so fade and alpha can differ between
 * refreshes.
 */
#include <gtest/gtest.h>

#include "controls/ComponentMask.h"
#include "controls/LabelComponent.h"

TEST (LabelComponent, FadesInHoldsAndFadesOut)
{
    int reads = 0;
    LabelComponent label ([&] {
        // Each read returns a new count, so label.text shows how many times a refresh has read the
        // source.
        return juce::String (++reads) + " ms";
    });
    label.setSize (120, 20);
    EXPECT_TRUE (label.isTimerRunning (LabelComponent::refreshTimer));

    label.timerCallback (LabelComponent::refreshTimer);
    EXPECT_EQ (label.text, "1 ms");
    // The text is read at once, but alpha stays 0 until a fade has been applied by a refresh.
    EXPECT_EQ (label.getAlpha(), 0.0f);

    // Each fade-in tick adds 0.25, four ticks from 0 to full.
    const float fadeIn[] = { 0.25f, 0.5f, 0.75f, 1.0f };
    for (auto expected : fadeIn)
    {
        label.timerCallback (LabelComponent::fadeInTimer);
        EXPECT_EQ (label.fade, expected);
    }
    EXPECT_EQ (label.getAlpha(), 0.0f); // shown with the next refresh
    label.timerCallback (LabelComponent::refreshTimer);
    EXPECT_EQ (label.getAlpha(), 1.0f);
    EXPECT_EQ (label.getTimerInterval (LabelComponent::holdTimer), 1000);

    label.timerCallback (LabelComponent::holdTimer);
    // When the 1000 ms hold ends, fade-out ticks follow every 50 ms.
    EXPECT_EQ (label.getTimerInterval (LabelComponent::fadeOutTimer), 50);
    label.timerCallback (LabelComponent::fadeOutTimer);
    label.timerCallback (LabelComponent::fadeOutTimer);
    // Two fade-out ticks from 1.0 leave 0.8, so each tick takes off 0.1.
    EXPECT_NEAR (label.fade, 0.8f, 1.0e-6f);

    // The owner's restart during the fade-out: back to full strength and a fresh hold.
    label.stopTimer (LabelComponent::fadeOutTimer);
    label.timerCallback (LabelComponent::fadeInTimer);
    EXPECT_EQ (label.fade, 1.0f);
    EXPECT_TRUE (label.isTimerRunning (LabelComponent::holdTimer));

    label.timerCallback (LabelComponent::holdTimer);
    // Eleven ticks from 1.0 are more than enough; fade stops at 0 and the fade-out timer is
    // stopped.
    for (int i = 0; i < 11; ++i)
        label.timerCallback (LabelComponent::fadeOutTimer);
    EXPECT_EQ (label.fade, 0.0f);
    EXPECT_FALSE (label.isTimerRunning (LabelComponent::fadeOutTimer));
    label.timerCallback (LabelComponent::refreshTimer);
    EXPECT_EQ (label.getAlpha(), 0.0f);
}

TEST (Overlays, ClicksReachTheComponentBelow)
{
    juce::Component panel;
    panel.setBounds (0, 0, 200, 200);
    panel.setVisible (true);

    ComponentMask mask;
    LabelComponent label ([] {
        return juce::String ("x");
    });

    for (juce::Component* overlay : { (juce::Component*) &mask, (juce::Component*) &label })
    {
        panel.addAndMakeVisible (overlay);
        overlay->setBounds (panel.getLocalBounds());
        EXPECT_FALSE (overlay->isOpaque());
        // The centre point finds the panel, not the overlay that covers it, and the overlay is not
        // opaque either.
        EXPECT_EQ (panel.getComponentAt (100, 100), &panel);
    }
}

TEST (ComponentMask, BlackWithRoundedLowerCorners)
{
    ComponentMask mask;
    mask.setSize (200, 100);
    const auto image = mask.createComponentSnapshot (mask.getLocalBounds());

    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (199, 0), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (100, 99), juce::Colours::black);
    // Lower corners are clear while the upper ones are black, so only the lower corners are
    // rounded.
    EXPECT_EQ (image.getPixelAt (0, 99).getAlpha(), 0); // corner radius 4
    EXPECT_EQ (image.getPixelAt (199, 99).getAlpha(), 0);
}
