#pragma once

// Where the controls sit. The editor places them by this table and the image generator prints
// their captions, scales and sockets into the backgrounds around the same rectangles, so a
// control cannot move away from its caption.
//
// A module panel is measured in its own units, 820 x 1218; the window in background pixels,
// 2002 x 1218, twice the editor's 1001 x 609 reference size. One panel unit is one background
// pixel. Plain numbers only: the generator, a build tool, reads this too.

namespace layout
{
struct Box
{
    float x, y, w, h;
};

constexpr float panelWidth = 820.0f;
constexpr float panelHeight = 1218.0f;
constexpr float windowWidth = 2002.0f;
constexpr float windowHeight = 1218.0f;

/** Rows of the note-division and ducking-position lists: a list's box is its header row, the
    open list grows downward by one row per item. */
constexpr float listRowHeight = 37.0f;

/** The controls both module panels have, each panel with its own rectangles. */
struct ModuleControls
{
    Box power, lockToDaw, division, rhythm, tapPad, saturationMeter, saturation, hpf, bandwidth, lpf, input, mix, output;
};

/** The window, in background pixels. */
namespace window
{
constexpr Box leftPanel { 2, 0, 820, 1218 };
constexpr Box rightPanel { 822, 0, 820, 1218 };
constexpr float stripX = 1642.0f; // the main strip, right of both module panels
constexpr Box presetBrowser { 400.4f, 8, 1201.2f, 609 };

// The top bar.
constexpr Box bypass { 5, 8, 60, 38 };
constexpr Box polarity { 70, 8, 58, 38 };
constexpr Box oversampling { 132, 8, 60, 38 };
constexpr Box noiseSwitch { 224, 8, 63, 38 };
constexpr Box noiseAmount { 290, 8, 116, 38 };
constexpr Box bbdType { 414, 8, 126, 38 };
constexpr Box abSwitch { 1250, 8, 96, 38 };
constexpr Box abCopy { 1350, 8, 64, 38 };
constexpr Box moduleOrder { 1454, 8, 126, 38 };
constexpr Box processingType { 1584, 8, 62, 38 };
constexpr Box mixType { 1667, 8, 126, 38 };
constexpr Box mainOut { 1801, 8, 116, 38 };
constexpr Box menu { 1938, 8, 62, 38 };

// The main strip.
constexpr Box emblem { 1634, 52, 368, 391 };
constexpr Box clipLamp { 1842, 240, 87, 87 };
constexpr Box reset { 1655, 350, 90, 90 };
constexpr Box duckingMode { 1658, 450, 267, 51 };
constexpr Box duckingPosition { 1900, 455, 100, listRowHeight };
constexpr Box duckingMeter { 1694, 479, 251, 238 };
constexpr Box duckingRatio { 1644, 500, 114, 260 };
constexpr Box duckingThreshold { 1743, 529, 151, 185 };
constexpr Box duckingRelease { 1879, 500, 114, 260 };
constexpr Box outputMix { 1759, 767, 116, 160 };
constexpr Box saturationMeter { 1642, 931, 177, 168 };
constexpr Box saturation { 1673, 955, 116, 160 };
constexpr Box outputMeter { 1818, 931, 177, 168 };
constexpr Box outputGain { 1849, 955, 116, 160 };
constexpr Box readoutMode { 1691, 1122, 270, 65 };
constexpr Box ioMeter { 1670, 1155, 300, 35 };

// The chain indicators belong to the window and stay put when the modules swap sides.
constexpr Box leftChainIndicator { 575, 1127, 30, 26 };
constexpr Box rightChainIndicator { 1392, 1127, 30, 26 };
} // namespace window

/** The delay panel, in panel units. */
namespace delay
{
constexpr Box power { 177, 61, 64, 64 };
constexpr Box lamp { 22, 120, 90, 90 };
constexpr Box clockRate { 69, 205, 151, 185 };
constexpr Box clockUnit { 219, 282, 75, 77 };
constexpr Box lockToDaw { 225, 183, 90, 90 };
constexpr Box division { 333, 210, 110, listRowHeight };
constexpr Box offsetLeft { 410, 115, 80, 85 }; // on a one-channel track the left offset takes the right one's place
constexpr Box offsetRight { 480, 115, 80, 85 };
constexpr Box monoBadge { 403, 151, 95, 28 };
constexpr Box rhythm { 419, 183, 142, 90 };
constexpr Box timeLabel { 380, 260, 130, 35 };
constexpr Box texture { 606, 205, 151, 185 };
constexpr Box tapPad { 91, 442, 109, 90 };
constexpr Box regen { 316, 384, 204, 250 };
constexpr Box pingPong { 592, 442, 180, 90 };
constexpr Box modRate { 70, 623, 151, 185 };
constexpr Box modDepth { 606, 623, 151, 185 };
constexpr Box saturationMeter { 291, 708, 251, 238 };
constexpr Box saturation { 341, 758, 151, 185 };
constexpr Box hpf { 39, 934, 113, 260 };
constexpr Box bandwidth { 119, 963, 151, 185 };
constexpr Box lpf { 236, 934, 113, 260 };
constexpr Box input { 475, 934, 113, 260 };
constexpr Box phase { 372, 995, 90, 90 };
constexpr Box mix { 555, 963, 151, 185 };
constexpr Box output { 672, 934, 113, 260 };

/** The regen knob's eleven step buttons, 0 to 10 along its printed scale: their top left
    corners as fractions of the knob's rectangle. The editor truncates each to whole pixels of
    the knob's current rectangle; the scale is printed where they land at the reference size. */
constexpr float regenSteps[11][2] = {
    { 0.075f, 0.84f },
    { -0.17f, 0.62f },
    { -0.28f, 0.35f },
    { -0.19f, 0.07f },
    { 0.05f, -0.15f },
    { 0.40f, -0.20f },
    { 0.77f, -0.15f },
    { 1.02f, 0.06f },
    { 1.12f, 0.34f },
    { 1.02f, 0.62f },
    { 0.78f, 0.85f },
};
constexpr float regenStepSize = 35.0f;
constexpr float regenMiddleStepWidth = 39.0f; // step 5, whose number is the widest printed

constexpr ModuleControls common { power, lockToDaw, division, rhythm, tapPad, saturationMeter, saturation, hpf, bandwidth, lpf, input, mix, output };
} // namespace delay

/** The reverb panel, in panel units. */
namespace reverb
{
constexpr Box power { 243, 61, 64, 64 };
constexpr Box preDelay { 63, 205, 151, 185 };
constexpr Box lockToDaw { 230, 183, 90, 90 };
constexpr Box division { 326, 210, 110, listRowHeight };
constexpr Box rhythm { 419, 183, 142, 90 };
constexpr Box timeLabel { 380, 260, 130, 35 };
constexpr Box damping { 599, 205, 151, 185 };
constexpr Box tapPad { 87, 442, 109, 90 };
constexpr Box decay { 274, 349, 277, 310 };
constexpr Box diffusionOne { 617, 520, 116, 143 };
constexpr Box plateSize { 32, 642, 217, 190 };
constexpr Box saturationMeter { 285, 708, 251, 238 };
constexpr Box saturation { 336, 758, 151, 185 };
constexpr Box diffusionTwo { 617, 672, 116, 143 };
constexpr Box hpf { 33, 934, 114, 260 };
constexpr Box bandwidth { 114, 963, 151, 185 };
constexpr Box lpf { 230, 934, 114, 260 };
constexpr Box input { 469, 934, 114, 260 };
constexpr Box mix { 550, 963, 151, 185 };
constexpr Box output { 666, 934, 114, 260 };

/** The three plate-size spots above the plate selector: top left corners as fractions of the
    selector's rectangle, truncated to whole pixels where the editor places them. */
constexpr float plateSpots[3][2] = { { 0.077f, -0.022f }, { 0.42f, -0.18f }, { 0.75f, -0.022f } };
constexpr float plateSpotSize = 40.0f;

constexpr ModuleControls common { power, lockToDaw, division, rhythm, tapPad, saturationMeter, saturation, hpf, bandwidth, lpf, input, mix, output };
} // namespace reverb
} // namespace layout
