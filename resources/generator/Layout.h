#pragma once

// The editor's controls as the backgrounds need to know them: their rectangles from the table the
// editor places them by, with the strips they draw and how. The backgrounds print captions and
// scales around these rectangles; the preview places the strips into them by the editor's
// drawing rules.

#include "../PanelLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace layout
{
enum class Draw
{
    stretched,  // buttons, pads, lamps, meters: the frame fills the rectangle
    knob,       // width = rectangle width, aspect kept, centre y scaled by the placement factor
    smallKnob,  // half-size knob in the lower right of its rectangle
    zones2Wide, // two overlapping click zones, 0.6334 of the width each
    zones2Pp,   // two overlapping click zones, 0.6055 of the width each
    zones3      // three click zones of 0.33 of the width
};

struct Control
{
    juce::Rectangle<float> bounds;
    int resource; // first image; zone controls use the following ids of their list
    Draw draw;
    float placement; // knobs only
    int frame;       // the frame the preview shows
    std::vector<int> zoneResources {};
};

struct Caption
{
    juce::String text;
    float cx, top, height;
};

/** The delay panel's controls and captions, in panel units. */
std::vector<Control> delayControls();
std::vector<Caption> delayCaptions();

/** The reverb panel's controls and captions, in panel units. */
std::vector<Control> reverbControls();
std::vector<Caption> reverbCaptions();

/** The main strip and top bar, in background pixels. */
std::vector<Control> mainControls();
std::vector<Caption> mainCaptions();

/** Where the editor draws one frame (frameWidth x frameHeight) of a control's strip, for the
    non-zone controls, moved right by dx. */
juce::Rectangle<float> frameArea (const Control&, int frameWidth, int frameHeight, float dx);

/** The regen knob's step buttons, in delay panel units, 0 .. 10. */
std::vector<juce::Rectangle<float>> regenSteps();

/** The plate-size click spots above the plate selector, in reverb panel units, 0 .. 2. */
std::vector<juce::Rectangle<float>> plateSpots();

inline juce::Rectangle<float> rect (const Box& b) { return { b.x, b.y, b.w, b.h }; }

constexpr float leftPanelX = window::leftPanel.x;
constexpr float rightPanelX = window::rightPanel.x;
constexpr float mainX = window::stripX;
} // namespace layout
