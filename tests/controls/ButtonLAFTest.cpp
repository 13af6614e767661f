/*
 * Checks ButtonLAF drawing and timing through a real ToggleButton. FramedButton attaches a LAF
 * whose image area equals the button's bounds, so the chosen strip frame should cover the whole
 * button, and laftest renders it for a pixel comparison with a reference frame cut from the same
 * resource. Frame counts and drawings are checked only after ImageStore::finishAll, because a side
 * may be chosen while the strip is still decoding. Further tests cover types with no image, the
 * copy button's side switching, the auto-reset timer (id 3) that a mouse-up starts, and the dimmed
 * text of a disabled text button.
 */
#include <gtest/gtest.h>

#include "controls/ButtonLAF.h"
#include "resources/Resources.h"
#include "LookAndFeelTestSupport.h"
#include "resources/ImageStore.h"

using LAFs::ButtonLAF;

namespace
{
// A button filling its image area, as the panels place them.
struct FramedButton
{
    FramedButton (ButtonLAF::ButtonTypes type, int width, int height, bool autoReset = false)
        : laf (type, autoReset, false)
    {
        button.setLookAndFeel (&laf);
        button.setSize (width, height);
        // Component size, image size and image centre all match the button, so the frame is
        // stretched over the button's full bounds, as the expected drawings in the first test
        // assume.
        laf.componentSize = { (float) width, (float) height };
        laf.imageSize = { (float) width, (float) height };
        laf.imageCentre = { (float) width / 2.0f, (float) height / 2.0f };
        // Makes the first render bind the LAF to this button; the auto-reset tests render once for
        // that before any mouse-up.
        laf.needsBinding = true;
    }

    // Detaches the look and feel before the members are destroyed; the button, declared last, is
    // destroyed first, so laf is still alive while it goes.
    ~FramedButton() { button.setLookAndFeel (nullptr); }

    juce::Image render() { return laftest::renderEntire (button); }

    ButtonLAF laf; // outlives the button
    juce::ToggleButton button;
};
} // namespace

TEST (ButtonLAF, DrawsTheFrameOfItsStateStretchedOverTheButton)
{
    struct Case
    {
        ButtonLAF::ButtonTypes type;
        const char* data;
        int size, frames, width, height;
        bool toggledOn;
        // Non-zero for the arrows whose frame follows the held mouse button: previousPreset shows
        // frame 0 when toggled on but not held, and frame 1 when held but off.
        int useMouseDownState;
        bool held;
        std::vector<int> sides; // changeImageOfLAF calls, in order
        // For the copy button the frame is twice the side, plus one when toggled on: side B
        // toggled on gives 2 × 1 + 1 = 3. In the last copy case, a side of 5 after side B leaves B
        // chosen.
        int expectedFrame;
    };

    using namespace BinaryData;
    const Case cases[] = {
        { ButtonLAF::bypass, temp_binary_data_36, temp_binary_data_36Size, 2, 60, 38, false, 0, false, {}, 0 },
        { ButtonLAF::bypass, temp_binary_data_36, temp_binary_data_36Size, 2, 60, 38, true, 0, false, {}, 1 },
        { ButtonLAF::clockRateUnit, temp_binary_data_0, temp_binary_data_0Size, 2, 75, 77, true, 0, false, {}, 1 },
        { ButtonLAF::windowSize, temp_binary_data_56, temp_binary_data_56Size, 2, 50, 24, true, 0, false, {}, 1 },
        { ButtonLAF::readoutMode, temp_binary_data_23, temp_binary_data_23Size, 2, 270, 65, false, 0, false, {}, 0 },
        // Stretched: the menu strip is narrower than its button.
        { ButtonLAF::menu, temp_binary_data_42, temp_binary_data_42Size, 2, 62, 38, true, 0, false, {}, 1 },
        // The copy button's two sides.
        { ButtonLAF::abCopy, temp_binary_data_41, temp_binary_data_41Size, 4, 64, 38, false, 0, false, {}, 0 },
        { ButtonLAF::abCopy, temp_binary_data_41, temp_binary_data_41Size, 4, 64, 38, true, 0, false, {}, 1 },
        { ButtonLAF::abCopy, temp_binary_data_41, temp_binary_data_41Size, 4, 64, 38, false, 0, false, { 1 }, 2 },
        { ButtonLAF::abCopy, temp_binary_data_41, temp_binary_data_41Size, 4, 64, 38, true, 0, false, { 1 }, 3 },
        { ButtonLAF::abCopy, temp_binary_data_41, temp_binary_data_41Size, 4, 64, 38, true, 0, false, { 1, 0 }, 1 },
        { ButtonLAF::abCopy, temp_binary_data_41, temp_binary_data_41Size, 4, 64, 38, true, 0, false, { 1, 1, 5 }, 3 },
        // Arrows that follow the mouse button instead of the toggle state.
        { ButtonLAF::previousPreset, temp_binary_data_72, temp_binary_data_72Size, 2, 22, 38, true, 1, false, {}, 0 },
        { ButtonLAF::previousPreset, temp_binary_data_72, temp_binary_data_72Size, 2, 22, 38, false, 1, true, {}, 1 },
        { ButtonLAF::nextPreset, temp_binary_data_73, temp_binary_data_73Size, 2, 22, 38, true, 0, true, {}, 1 },
    };

    for (const auto& c : cases)
    {
        // Names the type and frame so that a failing case can be told apart inside the loop.
        SCOPED_TRACE ("type " + std::to_string (c.type) + ", expected frame " + std::to_string (c.expectedFrame));

        FramedButton b (c.type, c.width, c.height);
        b.laf.useMouseDownState = c.useMouseDownState;
        b.button.setToggleState (c.toggledOn, juce::dontSendNotification);

        if (c.held)
            b.button.setState (juce::Button::buttonDown);

        // The side may be chosen before the strip is decoded, as a panel built cold does.
        for (auto side : c.sides)
            b.laf.changeImageOfLAF (side, 0);
        // Frames are counted and drawn only after this call, because the side choices above may
        // come before the strip is decoded.
        ImageStore::finishAll();

        // Two frames for the plain strips and four for the copy button, whose strip holds both
        // sides.
        EXPECT_EQ (b.laf.frames.size(), c.frames);

        const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) c.width, (float) c.height);
        const auto expected = laftest::expectedDrawing (c.width, c.height, { { laftest::referenceFrame (c.data, c.size, c.frames, c.expectedFrame), bounds } });
        // expectedFrame ^ 1 is the other frame of the same pair (0 with 1, 2 with 3), so the
        // assertion makes sure the case can tell the two toggle states apart before the render is
        // compared.
        const auto other = laftest::expectedDrawing (c.width, c.height, { { laftest::referenceFrame (c.data, c.size, c.frames, c.expectedFrame ^ 1), bounds } });
        ASSERT_FALSE (laftest::sameImage (expected, other)) << "the strip's off and on frames must differ";

        EXPECT_TRUE (laftest::sameImage (b.render(), expected));
    }
}

// Blank slots, the unused number 30 and -1 all leave onFrame null and draw nothing; so does a type
// that has an image once its image area has zero size.
TEST (ButtonLAF, TypesWithoutImageOrWithoutImageAreaDrawNothing)
{
    // The blank slots of the numbering, and numbers that no type has.
    for (auto type : { ButtonLAF::blank0, ButtonLAF::blank1, ButtonLAF::blank2, ButtonLAF::blank6, ButtonLAF::blank10, ButtonLAF::blank11,
                       ButtonLAF::blank12, ButtonLAF::blank13, (ButtonLAF::ButtonTypes) 30, (ButtonLAF::ButtonTypes) -1 })
    {
        FramedButton b (type, 60, 38);
        b.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (b.laf.onFrame.isNull()) << type;
        EXPECT_TRUE (laftest::isBlank (b.render())) << type;
    }

    FramedButton unsized (ButtonLAF::bypass, 60, 38);
    // bypass has a strip, so only the empty image area keeps it from drawing.
    unsized.laf.imageSize = { 0.0f, 0.0f };
    EXPECT_TRUE (laftest::isBlank (unsized.render()));
}

TEST (ButtonLAF, ChangeImageOnlyConcernsTheCopyButton)
{
    // A LAF with no button attached: only its frames are compared.
    ButtonLAF bypass (ButtonLAF::bypass, false, false);
    const auto on = bypass.onFrame;
    const auto off = bypass.offFrame;
    // Sides matter only for the copy button, so both frames and the frame count stay as built.
    bypass.changeImageOfLAF (1, 1); // side B
    EXPECT_TRUE (bypass.onFrame == on);
    EXPECT_TRUE (bypass.offFrame == off);
    EXPECT_EQ (bypass.frames.size(), 2);
}

TEST (ButtonLAF, AutoResetSwitchesOffOnceAfterItsDelay)
{
    FramedButton b (ButtonLAF::reset, 90, 90, true);
    // Rendering once binds the LAF to the button, so the timer callback below has a button to
    // switch off.
    b.render(); // binds

    int clicks = 0;
    b.button.onClick = [&] {
        ++clicks;
    };
    b.button.setToggleState (true, juce::dontSendNotification);

    const auto release = laftest::mouseEvent (b.button, { 45.0f, 45.0f });
    // On an auto-reset LAF, mouseUp starts timer 3 at 300 ms rather than switching the button off
    // at once.
    b.laf.mouseUp (release);
    ASSERT_TRUE (b.laf.isTimerRunning (3));
    EXPECT_EQ (b.laf.getTimerInterval (3), 300);

    // Calls the callback directly rather than waiting 300 ms; it switches the button off, sends
    // one click and stops the timer.
    b.laf.timerCallback (3);
    EXPECT_FALSE (b.button.getToggleState());
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (b.laf.isTimerRunning (3));

    // Already off: nothing is sent.
    b.laf.mouseUp (release);
    // A second release while the button is already off still runs the callback, but no click is
    // sent.
    b.laf.timerCallback (3);
    EXPECT_EQ (clicks, 1);

    // Other timer ids and instances without auto-reset do nothing.
    b.button.setToggleState (true, juce::dontSendNotification);
    // Only timer id 3 acts, so the button stays on.
    b.laf.timerCallback (2);
    EXPECT_TRUE (b.button.getToggleState());

    FramedButton plain (ButtonLAF::bypass, 60, 38, false);
    plain.render();
    plain.button.setToggleState (true, juce::dontSendNotification);
    // Without auto-reset a mouse-up starts no timer.
    plain.laf.mouseUp (laftest::mouseEvent (plain.button, {}));
    EXPECT_FALSE (plain.laf.isTimerRunning (3));
}

TEST (ButtonLAF, AutoResetWithoutABoundButtonOnlyStops)
{
    // Never painted, so the LAF has no bound button; its callback must only stop the timer.
    ButtonLAF laf (ButtonLAF::reset, true, false);
    laf.mouseUp (laftest::mouseEvent (laf, {})); // as the editor calls it, before any paint
    ASSERT_TRUE (laf.isTimerRunning (3));
    laf.timerCallback (3);
    EXPECT_FALSE (laf.isTimerRunning (3));

    // The button went away after binding.
    FramedButton b (ButtonLAF::reset, 90, 90, true);
    auto button = std::make_unique<juce::ToggleButton>();
    button->setLookAndFeel (&b.laf);
    button->setSize (90, 90);
    laftest::renderEntire (*button);
    button->setToggleState (true, juce::dontSendNotification);
    b.laf.mouseUp (laftest::mouseEvent (*button, {}));
    // The bound button is destroyed while the timer runs; the callback then finds no button and
    // only stops.
    button.reset();
    b.laf.timerCallback (3);
    EXPECT_FALSE (b.laf.isTimerRunning (3));
}

TEST (ButtonLAF, TextButtonDimsItsTextWhenDisabled)
{
    // Takes the darkest channel among pixels at least 0xD8 opaque, two pixels in from each side,
    // so the outline and soft edges do not count; in the enabled render the text supplies it.
    auto darkestOpaqueShade = [] (const juce::Image& image) {
        // Inside the outline, over pixels the fill covers fully.
        int darkest = 255;
        for (int y = 2; y < image.getHeight() - 2; ++y)
            for (int x = 2; x < image.getWidth() - 2; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (p.getAlpha() >= 0xD8)
                    darkest = juce::jmin (darkest, (int) p.getRed(), (int) p.getGreen(), (int) p.getBlue());
            }
        return darkest;
    };

    juce::Component parent;
    FramedButton b (ButtonLAF::textButton, 120, 30);
    // The text button still draws with a zero image area, unlike bypass in the earlier test.
    b.laf.imageSize = { 0.0f, 0.0f };
    b.button.setButtonText ("Save");
    // The parent lets the test disable the button through it, since a disabled parent makes its
    // child count as disabled too.
    parent.addAndMakeVisible (b.button);

    const auto enabled = b.render();
    EXPECT_LT (darkestOpaqueShade (enabled), 20);

    const auto fill = enabled.getPixelAt (5, 15);
    // The fill is light grey at alpha 0xE6, above the 0xD8 threshold, so fill pixels are included
    // in the shade scan.
    EXPECT_EQ (fill.getAlpha(), 0xE6);
    EXPECT_NEAR (fill.getRed(), juce::Colours::lightgrey.getRed(), 1);
    EXPECT_EQ (enabled.getPixelAt (0, 15), juce::Colours::black); // outline

    // Black at alpha 0x66 over the light grey fill reads as a mid grey.
    parent.setEnabled (false);
    const auto disabled = b.render();
    EXPECT_NEAR (darkestOpaqueShade (disabled), 121, 12);

    // Disabling the button itself must give the same dimmed shade as disabling its parent.
    parent.setEnabled (true);
    b.button.setEnabled (false);
    EXPECT_NEAR (darkestOpaqueShade (b.render()), 121, 12);
}
