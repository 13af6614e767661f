/*
 * Checks ToastMessage, which attaches itself to a parent, covers it, and fades a text in, holds it
 * and fades it out under three timer ids. Most tests call timerCallback by hand, so each step is
 * deterministic; the last lets real timers run. The text area is read only after the parent has
 * been painted.
 */
#include <gtest/gtest.h>

#include "controls/ToastMessage.h"
#include "support/MessageLoop.h"

namespace
{
// Taking a snapshot forces a paint, after which the test reads the toast's textArea.
void paint (juce::Component& c)
{
    c.createComponentSnapshot (c.getLocalBounds());
}

// Calls timerCallback directly, so one call is one step whatever the timer's interval.
void tick (ToastMessage& toast, int timerId, int times = 1)
{
    for (int i = 0; i < times; ++i)
        toast.timerCallback (timerId);
}
} // namespace

TEST (ToastMessage, CoversItsParentAndPlacesLongTexts)
{
    juce::Component parent;
    parent.setBounds (30, 40, 1001, 609);
    parent.setVisible (true);

    ToastMessage toast;
    toast.print (juce::String::repeatedString ("x", 96), &parent);
    EXPECT_EQ (toast.getParentComponent(), &parent);
    // Although the parent sits at (30, 40), the toast's bounds are the parent's local area.
    EXPECT_EQ (toast.getBounds(), juce::Rectangle<int> (0, 0, 1001, 609));

    paint (parent);
    // For the 96-character text, the 600-wide area starts at x 200, which is (1001 − 600) / 2
    // rounded down.
    EXPECT_EQ (toast.textArea, juce::Rectangle<int> (200, 132, 600, 40));

    // Counted in characters, not UTF-8 bytes: 60 accented letters are not a long text, so
    // the area stays where the last long text put it.
    parent.setSize (801, 409);
    toast.print (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 60), &parent);
    paint (parent);
    EXPECT_EQ (toast.textArea, juce::Rectangle<int> (200, 132, 600, 40));
    // 61 characters is the first count here that moves the area: x becomes (801 − 600) / 2 rounded
    // down, 100.
    toast.print (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 61), &parent);
    paint (parent);
    EXPECT_EQ (toast.textArea, juce::Rectangle<int> (100, 82, 600, 40));

    // The toast never takes a click meant for the parent's controls.
    EXPECT_EQ (parent.getComponentAt (400, 100), &parent);
}

TEST (ToastMessage, FadesInHoldsAndFadesOut)
{
    juce::Component parent;
    parent.setSize (1001, 609);
    ToastMessage toast;
    toast.print (juce::String::repeatedString ("x", 96), &parent);
    EXPECT_TRUE (toast.showing);
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::fadeInTimer));

    // Each fade-in tick adds 0.2, so five ticks bring alpha to exactly 1, which stops the fade-in
    // and starts a 4000 ms hold.
    const float fadeIn[] = { 0.2f, 0.4f, 0.6f, 0.8f, 1.0f };
    for (auto expected : fadeIn)
    {
        tick (toast, ToastMessage::fadeInTimer);
        EXPECT_NEAR (toast.alpha, expected, 1.0e-6f);
    }
    EXPECT_EQ (toast.alpha, 1.0f);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeInTimer));
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::holdTimer), 4000);

    // Unknown ids change nothing.
    tick (toast, 3);
    tick (toast, -1);
    EXPECT_EQ (toast.alpha, 1.0f);

    tick (toast, ToastMessage::holdTimer);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::holdTimer));
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::fadeOutTimer), 25);

    // A print during the fade-out fades back in from where it stood.
    tick (toast, ToastMessage::fadeOutTimer, 2);
    // Fade-out also steps by 0.2: two ticks from 1 leave 0.6.
    EXPECT_NEAR (toast.alpha, 0.6f, 1.0e-6f);
    toast.print ("again", &parent);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
    // From 0.6, two fade-in ticks reach 1 and the hold starts again.
    tick (toast, ToastMessage::fadeInTimer, 2);
    EXPECT_EQ (toast.alpha, 1.0f);
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::holdTimer));

    tick (toast, ToastMessage::holdTimer);
    // Four fade-out ticks leave 0.2 with the toast still showing; the fifth reaches 0, hides it
    // and clears its text, yet it stays a child of the parent.
    tick (toast, ToastMessage::fadeOutTimer, 4);
    EXPECT_TRUE (toast.showing);
    tick (toast, ToastMessage::fadeOutTimer);
    EXPECT_FALSE (toast.showing);
    EXPECT_TRUE (toast.text.isEmpty());
    EXPECT_EQ (toast.alpha, 0.0f);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
    EXPECT_EQ (toast.getParentComponent(), &parent);

    // Hidden, it draws nothing.
    const auto image = parent.createComponentSnapshot (parent.getLocalBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            ASSERT_EQ (pixels.getPixelColour (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (ToastMessage, RealTimersRunTheWholeCycle)
{
    juce::Component parent;
    parent.setSize (400, 300);
    ToastMessage toast;
    toast.print (juce::String::repeatedString ("y", 70), &parent);
    // Here the message loop delivers the fade-in ticks on real timers until alpha reaches 1.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] {
        return toast.alpha == 1.0f;
    }));
    EXPECT_TRUE (toast.showing);
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::holdTimer));
}
