/*
 * Tests the slider look-and-feel by painting a real juce::Slider inside a panel and comparing it
 * with drawings built here from the embedded strips. The Knob fixture sets range and value,
 * attaches the look-and-feel, writes the component and image geometry a panel would write and sets
 * needsBinding, so the first paint binds the slider: value box, text box position and drag
 * handlers. The value box's timers are ids 0 (fade-in, 25 ms), 2 (hold, 1000 ms) and 1 (fade-out,
 * 50 ms), called directly. Presses go straight to the look-and-feel's mouseDown with a made-up
 * event.
 */
#include <gtest/gtest.h>

#include "controls/SliderLAF.h"
#include "resources/Resources.h"
#include "LookAndFeelTestSupport.h"
#include "resources/ImageStore.h"

using LAFs::SliderLAF;

namespace
{
// A knob in a panel, sized and bound as the panels do it.
struct Knob
{
    // The default panel size of 820 x 1218 is what the value box's font and layout derive from;
    // see ValueBoxLayoutFollowsTheParentSize.
    Knob (SliderLAF::SliderTypes type, SliderLAF::SliderModes mode, int width, int height, double maximum, double value = 0.0, int panelWidth = 820, int panelHeight = 1218)
        : laf (type, mode)
    {
        panel.setSize (panelWidth, panelHeight);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (0.0, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setLookAndFeel (&laf);
        panel.addAndMakeVisible (slider);
        place (width, height);
        // Called after placing, so every image store task is finished before the first paint, as
        // in the other image tests.
        ImageStore::finishAll();
    }

    // Clears the slider's pointer to laf before the members are destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    void place (int width, int height)
    {
        // The image area matches the component: a 151 x 185 knob gets an image centre of (75.5,
        // 92.5).
        slider.setBounds (0, 0, width, height);
        laf.componentSize = { (float) width, (float) height };
        laf.imageSize = { (float) width, (float) height };
        laf.imageCentre = { (float) width / 2.0f, (float) height / 2.0f };
        // The next paint binds again, which is how the resize tests lay the value box out anew.
        laf.needsBinding = true;
    }

    /** The knob's own drawing, without its children (the value box). */
    juce::Image render()
    {
        auto image = laftest::blankImage (slider.getWidth(), slider.getHeight());
        juce::Graphics g (image);
        slider.paint (g);
        return image;
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The event bypasses the slider's own mouse handling, so only the look-and-feel's response
        // to the press is tested.
        laf.mouseDown (laftest::mouseEvent (slider, p, mods));
    }

    SliderLAF laf; // outlives the slider
    juce::Component panel;
    juce::Slider slider;
};

const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);

struct Strip
{
    const char* data;
    int size, frames;

    // Frames are cut here by laftest from the raw strip, not by SliderLAF, so the reference cannot
    // share a fault with the code under test.
    juce::Image frame (int index) const { return laftest::referenceFrame (data, size, frames, index); }
};
} // namespace

TEST (SliderLAF, DrawsTheFrameThatTheValueSelects)
{
    using namespace BinaryData;
    // Frame counts of each strip; the reference divides the strip height into this many equal
    // frames.
    const Strip knob { temp_binary_data_49, temp_binary_data_49Size, 151 };
    const Strip plate { temp_binary_data_52, temp_binary_data_52Size, 3 };
    const Strip bbdType { temp_binary_data_5, temp_binary_data_5Size, 2 };
    const Strip mixType { temp_binary_data_15, temp_binary_data_15Size, 7 };
    const Strip offset { temp_binary_data_50, temp_binary_data_50Size, 140 };
    const Strip regen { temp_binary_data_47, temp_binary_data_47Size, 161 };
    const Strip fader { temp_binary_data_59, temp_binary_data_59Size, 111 };

    struct Case
    {
        SliderLAF::SliderTypes type;
        SliderLAF::SliderModes mode;
        int width, height;
        double maximum, value;
        const Strip* strip;
        int expectedFrame; // -1: nothing drawn
    };

    // Drag modes pick round(value / maximum x (frames - 1)): 0.5 on the 151-frame knob gives 75, 5
    // of 10 on the 161-frame regen knob gives 80, 0.3 on the 111-frame fader gives 33.
    // Click-to-step uses the value truncated, and a value at the frame count (7 of 7 frames) draws
    // nothing.
    const Case cases[] = {
        { SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.0, &knob, 0 },
        { SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 1.0, &knob, 150 },
        { SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.5, &knob, 75 },
        { SliderLAF::plateSizeSelector, SliderLAF::dragWithValueBox, 217, 190, 2.0, 0.5, &plate, 1 }, // 2 × 0.25: halves round away from zero
        { SliderLAF::plateSizeSelector, SliderLAF::dragWithValueBox, 217, 190, 2.0, 1.5, &plate, 2 },
        { SliderLAF::bbdTypeSelector, SliderLAF::dragWithValueBox, 126, 38, 1.0, 0.5, &bbdType, 1 },
        { SliderLAF::offsetKnob, SliderLAF::dragWithValueBox, 80, 85, 1.0, 1.0, &offset, 139 },
        { SliderLAF::regenKnob, SliderLAF::dragWithValueBox, 204, 250, 10.0, 5.0, &regen, 80 },
        { SliderLAF::delayHpfInputFader, SliderLAF::dragWithValueBox, 113, 260, 1.0, 0.3, &fader, 33 },
        // Click to step: the value itself, truncated.
        { SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 3.0, &mixType, 3 },
        { SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 6.9, &mixType, 6 },
        { SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 7.0, &mixType, -1 },
        { SliderLAF::bbdTypeSelector, SliderLAF::clickToStep, 126, 38, 1.0, 1.0, &bbdType, 1 },
        // Types without a main strip.
        { SliderLAF::blank0, SliderLAF::dragWithValueBox, 90, 90, 1.0, 1.0, nullptr, -1 },
        { SliderLAF::blank3, SliderLAF::dragWithValueBox, 90, 90, 1.0, 1.0, nullptr, -1 },
        { SliderLAF::rhythmZones, SliderLAF::dragWithValueBox, 142, 90, 2.0, 1.0, nullptr, -1 },
        { (SliderLAF::SliderTypes) 40, SliderLAF::dragWithValueBox, 90, 90, 1.0, 1.0, nullptr, -1 }, // a number no type has
    };

    for (const auto& c : cases)
    {
        // Names the type and value in any failure from the loop body.
        SCOPED_TRACE ("type " + std::to_string (c.type) + ", value " + std::to_string (c.value));

        Knob k (c.type, c.mode, c.width, c.height, c.maximum, c.value);
        const auto drawn = k.render();

        // A negative expected frame means the painting must be fully transparent.
        if (c.expectedFrame < 0)
        {
            EXPECT_TRUE (laftest::isBlank (drawn));
            continue;
        }

        // The reference uses the draw area the paint computed, so this test checks only which
        // frame is drawn, not where.
        const auto expected = laftest::expectedDrawing (c.width, c.height, { { c.strip->frame (c.expectedFrame), k.laf.drawArea } });
        // The frame before, or frame 1 when the expected frame is 0.
        const auto neighbour = c.expectedFrame > 0 ? c.expectedFrame - 1 : c.expectedFrame + 1;
        const auto wrong = laftest::expectedDrawing (c.width, c.height, { { c.strip->frame (neighbour), k.laf.drawArea } });
        // Two equal neighbouring frames would hide a choice that is one frame off, so the case
        // would prove nothing.
        ASSERT_FALSE (laftest::sameImage (expected, wrong)) << "neighbouring frames must differ";

        EXPECT_TRUE (laftest::sameImage (drawn, expected));
    }
}

TEST (SliderLAF, FrameAreaKeepsTheFrameAspectAndThePlacementOfItsType)
{
    struct Case
    {
        SliderLAF::SliderTypes type;
        int width, height;
        juce::Rectangle<float> expected;
    };

    // The area is as wide as the component, with a height set by the frame's aspect, centred at
    // the image centre's y times the type's factor: 92.5 x 0.8 = 74, minus half of 151 gives -1.5
    // for the standard knob; 130 x 0.95 - 120 = 3.5 for the fader.
    const Case cases[] = {
        { SliderLAF::standardKnob, 151, 185, { 0.0f, -1.5f, 151.0f, 151.0f } },      // centre × 0.8
        { SliderLAF::delayHpfInputFader, 113, 260, { 0.0f, 3.5f, 113.0f, 240.0f } }, // centre × 0.95
        { SliderLAF::plateSizeSelector, 217, 190, { 0.0f, 0.1f, 217.0f, 224.0f } },  // centre × 1.18
        { SliderLAF::decayKnob, 277, 310, { 0.0f, 1.75f, 277.0f, 260.0f } },         // centre × 0.85
        { SliderLAF::offsetKnob, 80, 85, { 19.2f, 30.125f, 40.0f, 40.0f } },         // half size, off centre
        { SliderLAF::mainOutFader, 58, 19, { 0.0f, 9.5f - 8.5f, 58.0f, 17.0f } },    // centre × 1
    };

    for (const auto& c : cases)
    {
        Knob k (c.type, SliderLAF::dragWithValueBox, c.width, c.height, 1.0);
        // drawArea is computed during the paint, so a render must come first.
        k.render();
        EXPECT_NEAR (k.laf.drawArea.getX(), c.expected.getX(), 1.0e-3) << c.type;
        EXPECT_NEAR (k.laf.drawArea.getY(), c.expected.getY(), 1.0e-3) << c.type;
        EXPECT_NEAR (k.laf.drawArea.getWidth(), c.expected.getWidth(), 1.0e-3) << c.type;
        EXPECT_NEAR (k.laf.drawArea.getHeight(), c.expected.getHeight(), 1.0e-3) << c.type;
    }

    // Until the owner has written the image area, nothing shows.
    Knob unplaced (SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.5);
    // Zero size and centre stand for an owner that has not yet written the image area.
    unplaced.laf.imageSize = { 0.0f, 0.0f };
    unplaced.laf.imageCentre = { 0.0f, 0.0f };
    EXPECT_TRUE (laftest::isBlank (unplaced.render()));
    EXPECT_TRUE (unplaced.laf.drawArea.isEmpty());
}

TEST (SliderLAF, ZoneKnobsDrawTheSelectedZoneOnTopOfTheOthers)
{
    using namespace BinaryData;
    const Strip duck { temp_binary_data_12, temp_binary_data_12Size, 2 };
    const Strip kcud { temp_binary_data_28, temp_binary_data_28Size, 2 };
    const Strip gate { temp_binary_data_16, temp_binary_data_16Size, 2 };
    const Strip dotted { temp_binary_data_17, temp_binary_data_17Size, 2 };
    const Strip triplet { temp_binary_data_18, temp_binary_data_18Size, 2 };
    const Strip both { temp_binary_data_29, temp_binary_data_29Size, 2 };
    const Strip split { temp_binary_data_30, temp_binary_data_30Size, 2 };

    // Three zones each 0.33 of the width, starting at 0, 0.33 and 0.66 of it; the two-zone types
    // overlap in the middle, e.g. rhythm halves 0.6334 wide starting at 0 and 0.366 of 142.
    const float w14 = 134.0f, h14 = 26.0f;
    const juce::Rectangle<float> duckArea (0.0f, 0.0f, 0.33f * w14, h14), kcudArea (0.33f * w14, 0.0f, 0.33f * w14, h14),
        gateArea (0.66f * w14, 0.0f, 0.33f * w14, h14);
    const juce::Rectangle<float> dottedArea (0.0f, 0.0f, 0.6334f * 142.0f, 90.0f), tripletArea (0.366f * 142.0f, 0.0f, 0.6334f * 142.0f, 90.0f);
    const juce::Rectangle<float> bothArea (0.0f, 0.0f, 0.6055f * 180.0f, 90.0f), splitArea (0.3944f * 180.0f, 0.0f, 0.6055f * 180.0f, 90.0f);

    struct Case
    {
        SliderLAF::SliderTypes type;
        int width, height;
        double value;
        std::vector<laftest::Placed> expected;
    };

    // Value v lights zone v: its strip's frame 1 is drawn last, on top, and the others show frame
    // 0 in their own order. Value 0 lights none, and a value past the zone count (4 for three
    // zones, 3 for two) draws nothing.
    const Case cases[] = {
        { SliderLAF::duckingModeZones, 134, 26, 0.0, { { duck.frame (0), duckArea }, { kcud.frame (0), kcudArea }, { gate.frame (0), gateArea } } },
        { SliderLAF::duckingModeZones, 134, 26, 2.0, { { duck.frame (0), duckArea }, { gate.frame (0), gateArea }, { kcud.frame (1), kcudArea } } },
        { SliderLAF::duckingModeZones, 134, 26, 3.0, { { duck.frame (0), duckArea }, { kcud.frame (0), kcudArea }, { gate.frame (1), gateArea } } },
        { SliderLAF::duckingModeZones, 134, 26, 4.0, {} },
        { SliderLAF::rhythmZones, 142, 90, 1.0, { { triplet.frame (0), tripletArea }, { dotted.frame (1), dottedArea } } },
        { SliderLAF::rhythmZones, 142, 90, 2.0, { { dotted.frame (0), dottedArea }, { triplet.frame (1), tripletArea } } },
        { SliderLAF::rhythmZones, 142, 90, 3.0, {} },
        { SliderLAF::pingPongZones, 180, 90, 0.0, { { both.frame (0), bothArea }, { split.frame (0), splitArea } } },
        { SliderLAF::pingPongZones, 180, 90, 2.0, { { both.frame (0), bothArea }, { split.frame (1), splitArea } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.type) + ", value " + std::to_string (c.value));
        // The same maximum of 4 for every type, so only the value picks the zone.
        Knob k (c.type, SliderLAF::clickZones, c.width, c.height, 4.0, c.value);
        EXPECT_TRUE (laftest::sameImage (k.render(), laftest::expectedDrawing (c.width, c.height, c.expected)));
    }
}

TEST (SliderLAF, PressesStepAndToggleTheValue)
{
    struct Press
    {
        juce::Point<float> at;
        juce::ModifierKeys mods;
    };

    struct Case
    {
        const char* name;
        SliderLAF::SliderTypes type;
        SliderLAF::SliderModes mode;
        int width, height;
        double maximum, start;
        std::vector<Press> presses;
        double expected;
    };

    // Click to step: left adds one and right takes one away, wrapping within the step count; mix
    // type has 7 steps, bbd type 2 and the small selector 3. Zones: a press in the zone that is on
    // turns it off (value 0), and a press in another zone sets that zone's number, e.g. x = 43
    // lies before the split at 44, so it gives zone 1.
    const Case cases[] = {
        // Click to step, wrapping both ways.
        { "mix type: left from the last step wraps to 0", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 6.0, { { {}, left } }, 0.0 },
        { "mix type: right from 0 wraps to the last step", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 0.0, { { {}, right } }, 6.0 },
        { "mix type: left then left", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 3.0, { { {}, left }, { {}, left } }, 5.0 },
        { "mix type: right", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 3.0, { { {}, right } }, 2.0 },
        { "mix type: right at the step count", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 7.0, { { {}, right } }, 6.0 },
        { "mix type: right above the step count", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 9.0, { { {}, right } }, 0.0 },
        { "mix type: left above the step count", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 9.0, { { {}, left } }, 0.0 },
        { "mix type: middle button", SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0, 3.0, { { {}, middle } }, 3.0 },
        { "bbd type: left presses alternate", SliderLAF::bbdTypeSelector, SliderLAF::clickToStep, 126, 38, 1.0, 0.0, { { {}, left }, { {}, left }, { {}, left } }, 1.0 },
        { "default step count is 3", SliderLAF::smallSelector, SliderLAF::clickToStep, 77, 38, 5.0, 2.0, { { {}, left } }, 0.0 },
        // Three zones: thirds at 44 and 88 for a width of 134, nothing from 132 on.
        { "ducking mode: middle third", SliderLAF::duckingModeZones, SliderLAF::clickZones, 134, 26, 3.0, 0.0, { { { 60.0f, 13.0f }, left } }, 2.0 },
        { "ducking mode: middle third twice", SliderLAF::duckingModeZones, SliderLAF::clickZones, 134, 26, 3.0, 0.0, { { { 60.0f, 13.0f }, left }, { { 60.0f, 13.0f }, left } }, 0.0 },
        { "ducking mode: first third", SliderLAF::duckingModeZones, SliderLAF::clickZones, 134, 26, 3.0, 2.0, { { { 43.0f, 13.0f }, left } }, 1.0 },
        { "ducking mode: last third starts at 88", SliderLAF::duckingModeZones, SliderLAF::clickZones, 134, 26, 3.0, 0.0, { { { 88.0f, 13.0f }, left } }, 3.0 },
        { "ducking mode: right of the zones", SliderLAF::duckingModeZones, SliderLAF::clickZones, 134, 26, 3.0, 1.0, { { { 133.0f, 13.0f }, left } }, 1.0 },
        { "ducking mode: below the zones", SliderLAF::duckingModeZones, SliderLAF::clickZones, 134, 26, 3.0, 1.0, { { { 60.0f, 26.0f }, left } }, 1.0 },
        { "ducking mode: the on zone again", SliderLAF::duckingModeZones, SliderLAF::clickZones, 134, 26, 3.0, 3.0, { { { 100.0f, 13.0f }, right } }, 0.0 },
        // Two zones split at half the width.
        { "rhythm: right half while zone 1 is on", SliderLAF::rhythmZones, SliderLAF::clickZones, 142, 90, 2.0, 1.0, { { { 100.0f, 45.0f }, left } }, 2.0 },
        { "rhythm: last pixel of the left half", SliderLAF::rhythmZones, SliderLAF::clickZones, 142, 90, 2.0, 0.0, { { { 70.4f, 45.0f }, left } }, 1.0 },
        { "rhythm: left half, twice", SliderLAF::rhythmZones, SliderLAF::clickZones, 142, 90, 2.0, 0.0, { { { 10.0f, 45.0f }, left }, { { 10.0f, 45.0f }, left } }, 0.0 },
        { "ping-pong: split at 90", SliderLAF::pingPongZones, SliderLAF::clickZones, 180, 90, 2.0, 0.0, { { { 89.0f, 45.0f }, left } }, 1.0 },
        { "ping-pong: right of the split", SliderLAF::pingPongZones, SliderLAF::clickZones, 180, 90, 2.0, 0.0, { { { 90.0f, 45.0f }, left } }, 2.0 },
        { "ping-pong: below the knob goes to zone 2", SliderLAF::pingPongZones, SliderLAF::clickZones, 180, 90, 2.0, 0.0, { { { 10.0f, 95.0f }, left } }, 2.0 },
        // Presses never set values of dragged knobs, nor of the blank type.
        { "standard knob", SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.25, { { { 75.0f, 75.0f }, left } }, 0.25 },
        { "blank type", SliderLAF::blank0, SliderLAF::clickToStep, 90, 90, 5.0, 1.0, { { {}, left } }, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Knob k (c.type, c.mode, c.width, c.height, c.maximum, c.start);
        // Renders first so the slider is bound and its geometry is known before the presses.
        k.render();

        for (const auto& p : c.presses)
            k.press (p.at, p.mods);

        EXPECT_EQ (k.slider.getValue(), c.expected);
    }
}

TEST (SliderLAF, ZonesActOnTheirRememberedStatesAfterOutsideChanges)
{
    Knob k (SliderLAF::rhythmZones, SliderLAF::clickZones, 142, 90, 2.0, 0.0);
    k.render();

    // The first press on the left half turns zone 1 on, and the look-and-feel remembers that
    // state.
    k.press ({ 10.0f, 45.0f });
    ASSERT_EQ (k.slider.getValue(), 1.0);

    // Automation turns it off: the first press sets what was remembered, the next turns it on.
    k.slider.setValue (0.0, juce::dontSendNotification);
    k.press ({ 10.0f, 45.0f });
    // The remembered state was on, so this press turns it off; the slider already showed 0 and
    // shows 0 again.
    EXPECT_EQ (k.slider.getValue(), 0.0);
    k.press ({ 10.0f, 45.0f });
    EXPECT_EQ (k.slider.getValue(), 1.0);
}

TEST (SliderLAF, PressesSetTheFineDragAndClickKnobsLoseTheirOwnDrag)
{
    Knob k (SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.5);
    k.render();
    // A right-button press on a dragged knob switches it to fine, velocity-based dragging with the
    // settings checked below.
    k.press ({ 75.0f, 75.0f }, right);
    EXPECT_DOUBLE_EQ (k.slider.getVelocitySensitivity(), 0.01);
    EXPECT_EQ (k.slider.getVelocityThreshold(), 0);
    EXPECT_DOUBLE_EQ (k.slider.getVelocityOffset(), 0.1);
    EXPECT_TRUE (k.slider.getVelocityModeIsSwappable());

    // A dragged knob keeps its drag; click knobs stop dragging at their first press.
    ASSERT_FALSE (static_cast<bool> (k.slider.onDragStart));

    Knob stepper (SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0);
    stepper.render();
    ASSERT_TRUE (static_cast<bool> (stepper.slider.onDragStart));
    // Calls the handler the way a drag start would; a click knob then disables itself.
    stepper.slider.onDragStart();
    EXPECT_FALSE (stepper.slider.isEnabled());
}

TEST (SliderLAF, BindingSetsUpTheValueBox)
{
    // Dragged knob: an editable box below it, hidden until hovered.
    Knob k (SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.5);
    k.render();
    EXPECT_EQ (k.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (k.slider.isTextBoxEditable());
    ASSERT_NE (k.laf.textBox, nullptr);
    EXPECT_EQ (k.laf.textBox->getParentComponent(), &k.slider);
    EXPECT_EQ (k.laf.textBox->getAlpha(), 0.0f);
    // Font height is 0.025 of the panel height: 1218 x 0.025 = 30.45.
    EXPECT_FLOAT_EQ (k.laf.textBox->getFont().getHeight(), 1218 * 0.025f);
    // A 131 x 32 box centred on the 151-wide knob ((151 - 131) / 2 = 10), its bottom at 184, one
    // pixel above the knob's 185.
    EXPECT_EQ (k.laf.textBox->getBounds(), juce::Rectangle<int> (10, 152, 131, 32));
    EXPECT_EQ (k.laf.textBox->findColour (juce::Label::backgroundColourId), juce::Colours::black.withAlpha ((juce::uint8) 0xCC));
    EXPECT_EQ (k.laf.textBox->findColour (juce::Label::textColourId), juce::Colours::white);

    // Rebinding after a resize hides the box again and lays it out for the new size, even when
    // the box style stays the same.
    k.laf.textBox->setAlpha (1.0f);
    // Only the height grows, by 5, so the box moves down by 5 to y = 157.
    k.place (151, 190);
    k.render();
    EXPECT_EQ (k.laf.textBox->getAlpha(), 0.0f);
    EXPECT_EQ (k.laf.textBox->getBounds(), juce::Rectangle<int> (10, 157, 131, 32));

    Knob noBox (SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0);
    // Turned off before the first paint, so binding creates no box at all.
    noBox.laf.labelEnabled = false;
    noBox.render();
    EXPECT_EQ (noBox.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (noBox.laf.textBox, nullptr);

    // Value-text knob: the box only appears for typing.
    Knob valueText (SliderLAF::mainOutFader, SliderLAF::dragWithValueBox, 58, 19, 10.0);
    // Set before binding so the check below shows that binding turns double-click return off for
    // value-text knobs.
    valueText.slider.setDoubleClickReturnValue (true, 1.0);
    valueText.laf.drawValueText = 1;
    valueText.render();
    ASSERT_NE (valueText.laf.textBox, nullptr);
    EXPECT_FALSE (valueText.laf.textBox->isVisible());
    EXPECT_FALSE (valueText.slider.isDoubleClickReturnEnabled());

    // A double-click opens the hidden box for typing, and hiding the editor hides the box again.
    valueText.laf.mouseDoubleClick (laftest::mouseEvent (valueText.slider, {}));
    EXPECT_TRUE (valueText.laf.textBox->isVisible());
    EXPECT_TRUE (valueText.laf.textBox->isBeingEdited());
    valueText.laf.textBox->hideEditor (true);
    EXPECT_FALSE (valueText.laf.textBox->isVisible());

    // Click knobs: no box in sight.
    Knob stepper (SliderLAF::mixTypeSelector, SliderLAF::clickToStep, 126, 38, 10.0);
    stepper.render();
    ASSERT_NE (stepper.laf.textBox, nullptr);
    EXPECT_FALSE (stepper.laf.textBox->isVisible());
}

TEST (SliderLAF, ValueBoxLayoutFollowsTheParentSize)
{
    struct Case
    {
        SliderLAF::SliderTypes type;
        int width, height, parentWidth, parentHeight;
        juce::Rectangle<int> expectedBox;
        float expectedFontHeight;
    };

    // Font height is 0.025 of the parent height (1218 gives 30.45, 609 gives 15.225). Box width
    // follows the parent width (131 at 820, 160 at 1001, 65 at 410) and is centred on the knob:
    // (58 - 160) / 2 = -51. Offset knobs put the box on top, and an empty parent gives a zero-size
    // box at (75, 185) with a font height of 0.1.
    const Case cases[] = {
        { SliderLAF::standardKnob, 151, 185, 820, 1218, { 10, 152, 131, 32 }, 30.45f },      // module panel
        { SliderLAF::standardKnob, 58, 80, 1001, 609, { -51, 63, 160, 16 }, 15.225f },       // main panel
        { SliderLAF::offsetKnob, 80, 85, 820, 1218, { -25, 0, 131, 32 }, 30.45f },           // offsets: box on top
        { SliderLAF::delayHpfInputFader, 113, 260, 410, 609, { 24, 243, 65, 16 }, 15.225f }, // small window
        { SliderLAF::standardKnob, 151, 185, 0, 0, { 75, 185, 0, 0 }, 0.1f },                // empty parent
    };

    for (const auto& c : cases)
    {
        Knob k (c.type, SliderLAF::dragWithValueBox, c.width, c.height, 1.0, 0.0, c.parentWidth, c.parentHeight);
        const auto layout = k.laf.getSliderLayout (k.slider);
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, c.width, c.height)) << c.type;
        EXPECT_EQ (layout.textBoxBounds, c.expectedBox) << c.type << " in " << c.parentWidth << "x" << c.parentHeight;
        EXPECT_NEAR (k.laf.font.getHeight(), c.expectedFontHeight, 1.0e-3) << c.type;
        // Horizontal scale is 0.8 in every case, whatever the parent size.
        EXPECT_FLOAT_EQ (k.laf.font.getHorizontalScale(), 0.8f);
    }

    // Without a parent the monitor stands in; with no display at all the box is empty.
    SliderLAF laf (SliderLAF::standardKnob, SliderLAF::dragWithValueBox);
    juce::Slider lone;
    // Only componentSize is written, and the slider bounds still come from it alone.
    laf.componentSize = { 151.0f, 185.0f };
    EXPECT_EQ (laf.getSliderLayout (lone).sliderBounds, juce::Rectangle<int> (0, 0, 151, 185));
}

TEST (SliderLAF, ValueBoxFadesInOnHoverHoldsAndFadesOut)
{
    Knob k (SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.5);
    k.render();
    auto& box = *k.laf.textBox;
    const auto e = laftest::mouseEvent (k.slider, { 10.0f, 10.0f });

    // Hovering starts the fade-in on timer 0.
    k.laf.mouseEnter (e);
    ASSERT_TRUE (k.laf.isTimerRunning (0));
    EXPECT_EQ (k.laf.getTimerInterval (0), 25);

    // Five ticks raise alpha to 1, and the fifth stops timer 0.
    for (int tick = 1; tick <= 5; ++tick)
    {
        EXPECT_TRUE (k.laf.isTimerRunning (0)) << tick;
        k.laf.timerCallback (0);
    }
    EXPECT_EQ (box.getAlpha(), 1.0f);
    EXPECT_FALSE (k.laf.isTimerRunning (0));
    EXPECT_FALSE (k.laf.isTimerRunning (2)); // the hold starts on leaving
    // At full strength the box edits on a single click, not on a double click.
    EXPECT_TRUE (box.isEditableOnSingleClick());
    EXPECT_FALSE (box.isEditableOnDoubleClick());

    // Leaving starts the 1000 ms hold on timer 2.
    k.laf.mouseExit (e);
    ASSERT_TRUE (k.laf.isTimerRunning (2));
    EXPECT_EQ (k.laf.getTimerInterval (2), 1000);

    // The hold repeats while the value is being typed.
    box.showEditor();
    ASSERT_TRUE (box.isBeingEdited());
    // While the box is being edited, the hold tick keeps the hold running and starts no fade-out.
    k.laf.timerCallback (2);
    EXPECT_TRUE (k.laf.isTimerRunning (2));
    EXPECT_FALSE (k.laf.isTimerRunning (1));

    box.hideEditor (false);
    // With the editor closed, the hold ends and the 50 ms fade-out starts on timer 1.
    k.laf.timerCallback (2);
    EXPECT_FALSE (k.laf.isTimerRunning (2));
    ASSERT_TRUE (k.laf.isTimerRunning (1));
    EXPECT_EQ (k.laf.getTimerInterval (1), 50);

    // After nine fade-out ticks some alpha is left, so the fade takes more than nine ticks from
    // full strength.
    for (int tick = 1; tick <= 9; ++tick)
        k.laf.timerCallback (1);
    EXPECT_GT (box.getAlpha(), 0.0f);
    EXPECT_TRUE (k.laf.isTimerRunning (1));

    box.showEditor(); // an editor still open when the box has faded is closed
    // This tenth tick reaches 0 and stops the timer; single-click editing is withdrawn too.
    k.laf.timerCallback (1);
    EXPECT_EQ (box.getAlpha(), 0.0f);
    EXPECT_FALSE (k.laf.isTimerRunning (1));
    EXPECT_FALSE (box.isBeingEdited());
    EXPECT_FALSE (box.isEditableOnSingleClick());
}

TEST (SliderLAF, ValueBoxFollowsValueChangesWhenAskedTo)
{
    Knob k (SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0, 0.5);
    // Value changes, not hovering, now start the fade.
    k.laf.showLabelOnChange = 1;
    k.render();
    const auto e = laftest::mouseEvent (k.slider, {});

    k.laf.mouseEnter (e);
    EXPECT_FALSE (k.laf.isTimerRunning (0)); // hovering does nothing here

    // A synchronous value change starts the fade-in at once.
    k.slider.setValue (0.75, juce::sendNotificationSync);
    ASSERT_TRUE (k.laf.isTimerRunning (0));

    for (int tick = 0; tick < 5; ++tick)
        k.laf.timerCallback (0);
    // Once the five fade-in ticks are done, the hold runs without any mouse exit.
    ASSERT_TRUE (k.laf.isTimerRunning (2));

    // The hold ends at its first tick, mouse or not.
    k.laf.timerCallback (2);
    EXPECT_TRUE (k.laf.isTimerRunning (1));
}

TEST (SliderLAF, TimersIdleWithoutAValueBox)
{
    // Unbound: hovering starts nothing.
    SliderLAF unbound (SliderLAF::standardKnob, SliderLAF::dragWithValueBox);
    // An unbound look-and-feel has no box, so the hover leaves timer 0 off.
    unbound.mouseEnter (laftest::mouseEvent (unbound, {}));
    EXPECT_FALSE (unbound.isTimerRunning (0));

    // No box in use: a started fade stops at its first tick instead of ticking forever.
    Knob k (SliderLAF::standardKnob, SliderLAF::dragWithValueBox, 151, 185, 1.0);
    k.laf.labelEnabled = false;
    k.render();
    k.laf.mouseEnter (laftest::mouseEvent (k.slider, {}));
    // The tick finds no box in use and stops the timer.
    k.laf.timerCallback (0);
    EXPECT_FALSE (k.laf.isTimerRunning (0));

    // Value-text knobs do not fade on hover.
    Knob valueText (SliderLAF::mainOutFader, SliderLAF::dragWithValueBox, 58, 19, 10.0);
    // With drawValueText set, hovering must not start any fade.
    valueText.laf.drawValueText = 1;
    valueText.render();
    valueText.laf.mouseEnter (laftest::mouseEvent (valueText.slider, {}));
    EXPECT_FALSE (valueText.laf.isTimerRunning (0));
}

TEST (SliderLAF, ValueTextIsDrawnInYellowOnTheRightHalfUnlessTyped)
{
    using namespace BinaryData;
    // The main output fader strip has 113 frames, so 112 is the last index.
    const Strip fader { temp_binary_data_13, temp_binary_data_13Size, 113 };

    Knob k (SliderLAF::mainOutFader, SliderLAF::dragWithValueBox, 116, 34, 10.0, 3.14, 1001, 609);
    k.laf.drawValueText = 1;
    k.render(); // binds, and asks for a paint with the layout of the new size
    const auto drawn = k.render();
    const auto frameOnly = laftest::expectedDrawing (116, 34, { { fader.frame (35), k.laf.drawArea } }); // round (112 × 0.314)

    // Any pixel that differs from the frame-only drawing is counted as text; all such pixels must
    // lie at x >= 58, the right half of 116, and some must be yellow, meaning red and green each
    // exceed blue by more than 120.
    bool anyYellow = false, onlyRightHalf = true;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 116; ++x)
        {
            const auto p = drawn.getPixelAt (x, y);
            if (p == frameOnly.getPixelAt (x, y))
                continue;

            onlyRightHalf = onlyRightHalf && x >= 58;
            anyYellow = anyYellow || (p.getRed() - p.getBlue() > 120 && p.getGreen() - p.getBlue() > 120);
        }

    EXPECT_TRUE (anyYellow);
    EXPECT_TRUE (onlyRightHalf);

    // Typing: the frame alone, the same frame as before.
    k.laf.textBox->showEditor();
    // With the editor open the value text is left out, so only the frame shows.
    EXPECT_TRUE (laftest::sameImage (k.render(), frameOnly));

    // Without a value box the knob draws nothing at all.
    Knob noBox (SliderLAF::mainOutFader, SliderLAF::dragWithValueBox, 116, 34, 10.0, 3.14, 1001, 609);
    noBox.laf.drawValueText = 1;
    noBox.laf.labelEnabled = false;
    // Without a value box, not even the frame is drawn.
    EXPECT_TRUE (laftest::isBlank (noBox.render()));
}
