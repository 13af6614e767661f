/*
 * Drives the preset browser inside a real desktop window with synthesised mouse presses and
 * releases. It checks that the name button opens the browser, that a single row click loads a
 * preset and keeps the browser open, and that next steps down. It also checks that save-as opens
 * and cancels its panel, that close hides the browser, and that a double-click loads and closes.
 * Every click sequence ends with a message pump, so that async work is done before the checks.
 */
#include <gtest/gtest.h>

#include "tests/presets/BrowserFixture.h"

namespace
{
/** The browser in a real desktop window, driven by mouse events sent through the window's
    peer, as the windowing system sends them. */
class BrowserWindow : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();

        // Skipping in SetUp still runs TearDown, so the fixture's files are cleared even without a
        // display.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";

        window.setBounds (0, 0, 600, 304);
        window.addAndMakeVisible (*browser);
        // Placing the window on the desktop gives it a peer, which every synthesised mouse event
        // is sent through.
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
        pumpMessages();
        // ASSERT stops the test here if no peer exists, since every click needs one.
        ASSERT_NE (window.getPeer(), nullptr);
    }

    void TearDown() override
    {
        window.removeAllChildren();
        window.removeFromDesktop();
        BrowserFixture::TearDown();
    }

    void click (juce::Component& target, int clicks = 1)
    {
        // The peer takes positions relative to the window, so the target's centre is converted to
        // window coordinates first.
        const auto centre = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        auto* peer = window.getPeer();

        for (int i = 0; i < clicks; ++i)
        {
            // Each click is one press and one release; pairs 20 ms apart on the same spot count as
            // a double-click.
            send (*peer, centre, juce::ModifierKeys::leftButtonModifier);
            send (*peer, centre, {});
        }

        // Pumped once after the whole sequence, so the handlers and async updates of every click
        // have run before the checks.
        pumpMessages();
    }

    void clickRow (int row, int clicks = 1)
    {
        // Right of the star box, on the name.
        const auto rowArea = browser->listBox.getRowPosition (row, true);
        const auto point = window.getLocalPoint (&browser->listBox, rowArea.getCentre()).toFloat();

        for (int i = 0; i < clicks; ++i)
        {
            send (*window.getPeer(), point, juce::ModifierKeys::leftButtonModifier);
            send (*window.getPeer(), point, {});
        }

        pumpMessages();
    }

    // Events 20 ms apart by their own clock: by the wall clock a busy machine can set a press and
    // its release far enough apart to make a long press of it, or two presses no double-click.
    void send (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys buttons)
    {
        // Set before the event, so code that reads the current modifiers sees the same buttons as
        // the event carries.
        juce::ModifierKeys::currentModifiers = buttons;
        eventTime += 20;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
    }

    juce::Component window;
    // Taken from the wall clock once, then advanced only by send, 20 ms per event.
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (BrowserWindow, ClicksOpenTheBrowserAndLoadRows)
{
    writePreset ("Lead", 4.0f);
    writePreset ("Pad", 6.0f);
    // Lists both written presets before any click, so their rows exist to be clicked.
    browser->rebuildTree ({});
    browser->listModel.setDirectory (presets);
    browser->listBox.updateContent();

    click (browser->presetNameButton);
    ASSERT_TRUE (browser->closeButton.isVisible()) << "the name button opens the browser";
    // Lays out the opened browser again and pumps messages before any row is clicked.
    browser->resized();
    pumpMessages();

    // Finding rows by file keeps the test independent of the list's order.
    clickRow (browser->listModel.indexOfFile (presets.getChildFile ("Lead.K480Preset")));
    EXPECT_FLOAT_EQ (regen(), 4.0f);
    EXPECT_EQ (browser->presetNameButton.getButtonText(), "Lead");
    EXPECT_TRUE (browser->closeButton.isVisible()) << "a single click leaves the browser open";

    // With Lead loaded at 4, the expected 6 is the value written into Pad.
    click (browser->nextButton);
    EXPECT_FLOAT_EQ (regen(), 6.0f) << "next loads the row below";

    click (browser->saveAsButton);
    EXPECT_TRUE (browser->saveAsPanel.isVisible());
    click (browser->saveAsPanel.cancelButton);
    EXPECT_FALSE (browser->saveAsPanel.isVisible());

    click (browser->closeButton);
    EXPECT_FALSE (browser->closeButton.isVisible());
    EXPECT_FALSE (browser->listBox.isVisible());

    click (browser->presetNameButton);
    // Two press-and-release pairs on the same row make a double-click, which should load Lead
    // again and close the browser.
    clickRow (browser->listModel.indexOfFile (presets.getChildFile ("Lead.K480Preset")), 2);
    EXPECT_FLOAT_EQ (regen(), 4.0f);
    EXPECT_FALSE (browser->closeButton.isVisible()) << "a double-click loads and closes";
}
