/*
 * Drives hitTest on MSlider and MToggleButton from a table. Each case sets a hit shape on a fresh
 * control, sizes it and checks one point. Shape 1 is a rectangle given as fractions of the size, 2
 * a circle for knobs, 3 the whole area and 4 a fader curve whose side mirrors it. The slider cases
 * also accept a value box at the bottom, outside the circle or curve.
 */
#include <gtest/gtest.h>

#include "controls/MSlider.h"
#include "controls/MToggleButton.h"

TEST (HitShapes, AcceptOnlyInsideTheShape)
{
    struct Case
    {
        const char* what;
        std::function<void (MSlider&, MToggleButton&)> setUp; // null: defaults
        bool slider;
        int w, h, x, y;
        bool hit;
    };

    // With these scales the case comments put the centre of a 100 × 100 knob at (50, 40.8), which
    // is the width's half and 0.816 of the height's half, and put the radius at 50.
    const auto knob = [] (MSlider& s, MToggleButton&) {
        s.hitShape = 2;
        s.circleCentreScale[0] = 1.0f;
        s.circleCentreScale[1] = 0.816f;
        s.radiusScale = 1.0f;
    };
    const auto fader = [] (float side) {
        return [side] (MSlider& s, MToggleButton&) {
            s.hitShape = 4;
            s.curveSide = side;
            s.strokeScale = 0.55f;
        };
    };
    // On a 40 × 40 control this spans x and y from 0.15 × 40 = 6 up to 6 + 0.7 × 40 = 34, with 34
    // itself outside, as the edge cases check.
    const auto rect = [] (MSlider& s, MToggleButton& b) {
        s.hitShape = 1;
        s.relRect[0] = b.relHitRect[0] = 0.15f;
        s.relRect[1] = b.relHitRect[1] = 0.15f;
        s.relRect[2] = b.relHitRect[2] = 0.7f;
        s.relRect[3] = b.relHitRect[3] = 0.7f;
    };

    // The default rectangle of both controls leaves out (39, 39), while the slider's default shape
    // takes (0, 0).
    const Case cases[] = {
        { "knob: inside the circle", knob, true, 100, 100, 50, 90, true },
        { "knob: corner", knob, true, 100, 100, 5, 5, false },
        { "knob: value box", knob, true, 100, 100, 15, 95, true },
        { "knob: just outside the circle", knob, true, 100, 100, 15, 5, false },      // 50.07 from (50, 40.8)
        { "knob 101 wide: radius 50, not 50.5", knob, true, 101, 100, 15, 5, false }, // 50.42 from (50.5, 40.8)
        { "knob: the edge is inside", [] (MSlider& s, MToggleButton&) {
             s.hitShape = 2;
         },
          true, 100, 100, 0, 50, true },
        { "fader side 1: near the curve's left-most point", fader (1.0f), true, 100, 100, 20, 40, true },
        { "fader side 1: far right", fader (1.0f), true, 100, 100, 99, 40, false },
        { "fader side 1: top end", fader (1.0f), true, 100, 100, 82, 2, true },
        { "fader side 1: value box", fader (1.0f), true, 100, 100, 50, 95, true },
        { "fader side 0: mirrored", fader (0.0f), true, 100, 100, 80, 40, true },
        { "fader side 0: far left", fader (0.0f), true, 100, 100, 1, 40, false },
        { "slider rect: inside", rect, true, 40, 40, 6, 6, true },
        { "slider rect: right edge", rect, true, 40, 40, 34, 20, false },
        { "switch: top-left edge", rect, false, 40, 40, 6, 6, true },
        { "switch: inside", rect, false, 40, 40, 33, 33, true },
        { "switch: right edge", rect, false, 40, 40, 34, 20, false },
        { "switch: left of it", rect, false, 40, 40, 5, 20, false },
        { "switch: default rectangle", nullptr, false, 40, 40, 39, 39, false },
        { "slider shape 1, default rectangle", [] (MSlider& s, MToggleButton&) {
             s.hitShape = 1;
         },
          true, 40, 40, 39, 39, false },
        { "slider: default shape", nullptr, true, 40, 40, 0, 0, true },
        { "slider: shape 3 takes all", [] (MSlider& s, MToggleButton&) {
             s.hitShape = 3;
         },
          true, 40, 40, 39, 0, true },
    };

    for (const auto& c : cases)
    {
        MSlider slider;
        MToggleButton button;
        // A null setUp leaves the control's defaults.
        if (c.setUp)
            c.setUp (slider, button);

        // hitTest is virtual in juce::Component, so calling it through this reference reaches the
        // chosen control's own version.
        juce::Component& control = c.slider ? (juce::Component&) slider : (juce::Component&) button;
        control.setSize (c.w, c.h);
        EXPECT_EQ (control.hitTest (c.x, c.y), c.hit) << c.what;
    }
}
