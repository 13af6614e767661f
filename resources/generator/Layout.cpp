#include "Layout.h"

namespace layout
{
namespace
{
using R = juce::Rectangle<float>;

// Knobs and faders show their value text centred in the bottom strip of their rectangle (about
// 16 units above the bottom edge) while hovered; the caption sits in that place, so the value
// replaces the caption while the user turns the control.
Caption inValueBox (const juce::String& text, R r) { return { text, r.getCentreX(), r.getBottom() - 29.0f, 20.0f }; }
Caption above (const juce::String& text, R r, float gap = 4.0f) { return { text, r.getCentreX(), r.getY() - gap - 25.0f, 20.0f }; }
Caption at (const juce::String& text, float cx, float top, float height = 20.0f) { return { text, cx, top, height }; }
const juce::String dotTrip = juce::String::fromUTF8 ("Dot \xc2\xb7 Trip");

const R knobRect { 0, 0, 151, 185 };
} // namespace

std::vector<Control> delayControls()
{
    return {
        { { 177, 61, 64, 64 }, 24, Draw::stretched, 0, 1 },
        { { 22, 120, 90, 90 }, 70, Draw::stretched, 0, 0 },
        { { 69, 205, 151, 185 }, 49, Draw::knob, 0.8f, 96 },
        { { 219, 282, 75, 77 }, 0, Draw::stretched, 0, 0 },
        { { 225, 183, 90, 90 }, 20, Draw::stretched, 0, 0 },
        { { 410, 115, 80, 85 }, 50, Draw::smallKnob, 0, 40 },
        { { 480, 115, 80, 85 }, 50, Draw::smallKnob, 0, 90 },
        { { 419, 183, 142, 90 }, 17, Draw::zones2Wide, 0, 1, { 17, 18 } },
        { { 606, 205, 151, 185 }, 49, Draw::knob, 0.8f, 50 },
        { { 91, 442, 109, 90 }, 68, Draw::stretched, 0, 0 },
        { { 316, 384, 204, 250 }, 47, Draw::knob, 0.8f, 95 },
        { { 592, 442, 180, 90 }, 29, Draw::zones2Pp, 0, 2, { 29, 30 } },
        { { 70, 623, 151, 185 }, 49, Draw::knob, 0.8f, 40 },
        { { 606, 623, 151, 185 }, 49, Draw::knob, 0.8f, 75 },
        { { 341, 758, 151, 185 }, 49, Draw::knob, 0.8f, 60 },
        { { 291, 708, 251, 238 }, 32, Draw::stretched, 0, 60 },
        { { 39, 934, 113, 260 }, 59, Draw::knob, 0.95f, 20 },
        { { 119, 963, 151, 185 }, 49, Draw::knob, 0.8f, 110 },
        { { 236, 934, 113, 260 }, 60, Draw::knob, 0.95f, 90 },
        { { 475, 934, 113, 260 }, 59, Draw::knob, 0.95f, 55 },
        { { 372, 995, 90, 90 }, 8, Draw::stretched, 0, 0 },
        { { 555, 963, 151, 185 }, 49, Draw::knob, 0.8f, 75 },
        { { 672, 934, 113, 260 }, 60, Draw::knob, 0.95f, 55 },
    };
}

std::vector<Caption> delayCaptions()
{
    return {
        inValueBox ("Clock Rate", { 69, 205, 151, 185 }),
        above ("Lock", { 225, 196, 90, 63 }),
        above ("Division", { 333, 210, 110, 37 }, 6.0f),
        at ("Left", 450, 124, 16),
        at ("Right", 520, 124, 16),
        at ("Offset", 376, 154, 16),
        at (dotTrip, 490, 262, 16),
        inValueBox ("Texture", { 606, 205, 151, 185 }),
        above ("Ping Pong", { 592, 455, 180, 63 }),
        inValueBox ("Regen", { 316, 384, 204, 250 }),
        inValueBox ("Mod Rate", { 70, 623, 151, 185 }),
        inValueBox ("Mod Depth", { 606, 623, 151, 185 }),
        at ("Sat", 416.5f, 682),
        inValueBox ("HPF", { 39, 934, 113, 260 }),
        inValueBox ("BW", { 119, 963, 151, 185 }),
        inValueBox ("LPF", { 236, 934, 113, 260 }),
        inValueBox ("Input", { 475, 934, 113, 260 }),
        at ("Phase", 417, 1074),
        inValueBox ("Mix", { 555, 963, 151, 185 }),
        inValueBox ("Output", { 672, 934, 113, 260 }),
    };
}

juce::Rectangle<float> frameArea (const Control& c, int frameWidth, int frameHeight, float dx)
{
    const auto b = c.bounds.translated (dx, 0.0f);
    const float w = b.getWidth(), h = w * (float) frameHeight / (float) frameWidth;
    switch (c.draw)
    {
        case Draw::knob: return { b.getX(), b.getY() + b.getHeight() / 2 * c.placement - h / 2, w, h };
        case Draw::smallKnob: return { b.getX() + w * 0.74f - w / 2, b.getY() + b.getHeight() / 2 * 1.65f - h / 2, w / 2, h / 2 };
        default: return b;
    }
}

std::vector<juce::Rectangle<float>> regenSteps()
{
    // Positions of the eleven step buttons around the regen knob at the reference size.
    static const float xy[11][2] = { { 331, 594 }, { 281, 539 }, { 258, 471 }, { 277, 401 }, { 326, 346 }, { 397, 334 }, { 473, 346 }, { 524, 399 }, { 544, 469 }, { 524, 539 }, { 475, 596 } };
    std::vector<juce::Rectangle<float>> steps;
    for (int n = 0; n <= 10; ++n)
        steps.push_back ({ xy[n][0], xy[n][1], n == 5 ? 39.0f : 35.0f, 35.0f });
    return steps;
}

std::vector<Control> reverbControls()
{
    return {
        { { 243, 61, 64, 64 }, 24, Draw::stretched, 0, 1 },
        { { 63, 205, 151, 185 }, 49, Draw::knob, 0.8f, 45 },
        { { 230, 183, 90, 90 }, 20, Draw::stretched, 0, 1 },
        { { 419, 183, 142, 90 }, 17, Draw::zones2Wide, 0, 0, { 17, 18 } },
        { { 599, 205, 151, 185 }, 49, Draw::knob, 0.8f, 100 },
        { { 87, 442, 109, 90 }, 69, Draw::stretched, 0, 0 },
        { { 274, 349, 277, 310 }, 48, Draw::knob, 0.85f, 100 },
        { { 617, 520, 116, 143 }, 49, Draw::knob, 0.8f, 80 },
        { { 32, 642, 217, 190 }, 52, Draw::knob, 1.18f, 1 },
        { { 336, 758, 151, 185 }, 49, Draw::knob, 0.8f, 30 },
        { { 285, 708, 251, 238 }, 32, Draw::stretched, 0, 30 },
        { { 617, 672, 116, 143 }, 49, Draw::knob, 0.8f, 60 },
        { { 33, 934, 114, 260 }, 57, Draw::knob, 0.95f, 30 },
        { { 114, 963, 151, 185 }, 49, Draw::knob, 0.8f, 120 },
        { { 230, 934, 114, 260 }, 58, Draw::knob, 0.95f, 80 },
        { { 469, 934, 114, 260 }, 57, Draw::knob, 0.95f, 55 },
        { { 550, 963, 151, 185 }, 49, Draw::knob, 0.8f, 40 },
        { { 666, 934, 114, 260 }, 58, Draw::knob, 0.95f, 55 },
    };
}

std::vector<juce::Rectangle<float>> plateSpots()
{
    const R knob { 32, 642, 217, 190 };
    const float w = 40.0f;
    return { { knob.getX() + 0.077f * knob.getWidth(), knob.getY() - 0.022f * knob.getHeight(), w, w },
             { knob.getX() + 0.42f * knob.getWidth(), knob.getY() - 0.18f * knob.getHeight(), w, w },
             { knob.getX() + 0.75f * knob.getWidth(), knob.getY() - 0.022f * knob.getHeight(), w, w } };
}

std::vector<Caption> reverbCaptions()
{
    return {
        inValueBox ("Pre Delay", { 63, 205, 151, 185 }),
        above ("Lock", { 230, 196, 90, 63 }),
        above ("Division", { 326, 210, 110, 37 }, 6.0f),
        at (dotTrip, 490, 262, 16),
        inValueBox ("Damping", { 599, 205, 151, 185 }),
        inValueBox ("Decay", { 274, 349, 277, 310 }),
        inValueBox ("Diffusion 1", { 617, 520, 116, 143 }),
        inValueBox ("Plate Size", { 32, 642, 217, 190 }),
        at ("Sat", 411.5f, 682),
        inValueBox ("Diffusion 2", { 617, 672, 116, 143 }),
        inValueBox ("HPF", { 33, 934, 114, 260 }),
        // Short as on the delay panel: the HPF fader's lower end reaches into this knob's rectangle,
        // so a longer word would run under its thumb.
        inValueBox ("BW", { 114, 963, 151, 185 }),
        inValueBox ("LPF", { 230, 934, 114, 260 }),
        inValueBox ("Input", { 469, 934, 114, 260 }),
        inValueBox ("Mix", { 550, 963, 151, 185 }),
        inValueBox ("Output", { 666, 934, 114, 260 }),
    };
}

std::vector<Control> mainControls()
{
    return {
        { { 5, 8, 60, 38 }, 36, Draw::stretched, 0, 0 },
        { { 70, 8, 58, 38 }, 37, Draw::stretched, 0, 0 },
        { { 132, 8, 60, 38 }, 38, Draw::stretched, 0, 1 },
        { { 224, 8, 63, 38 }, 22, Draw::stretched, 0, 1 },
        { { 290, 8, 116, 38 }, 21, Draw::knob, 1.0f, 40 },
        { { 414, 8, 126, 38 }, 5, Draw::knob, 1.0f, 0 },
        { { 1454, 8, 126, 38 }, 45, Draw::stretched, 0, 0 },
        { { 1584, 8, 62, 38 }, 46, Draw::stretched, 0, 0 },
        { { 1250, 8, 96, 38 }, 40, Draw::stretched, 0, 0 },
        { { 1350, 8, 64, 38 }, 41, Draw::stretched, 0, 0 },
        { { 1667, 8, 126, 38 }, 15, Draw::knob, 1.0f, 3 },
        { { 1801, 8, 116, 38 }, 13, Draw::knob, 1.0f, 80 },
        { { 1938, 8, 62, 38 }, 42, Draw::stretched, 0, 0 },
        { { 1658, 450, 267, 51 }, 12, Draw::zones3, 0, 1, { 12, 28, 16 } },
        { { 1644, 500, 114, 260 }, 61, Draw::knob, 0.95f, 40 },
        { { 1743, 529, 151, 185 }, 49, Draw::knob, 0.8f, 70 },
        { { 1694, 479, 251, 238 }, 19, Draw::stretched, 0, 40 },
        { { 1879, 500, 114, 260 }, 62, Draw::knob, 0.95f, 60 },
        { { 1655, 350, 90, 90 }, 26, Draw::stretched, 0, 0 },
        { { 1849, 955, 116, 160 }, 49, Draw::knob, 0.8f, 75 },
        { { 1818, 931, 177, 168 }, 34, Draw::stretched, 0, 90 },
        { { 1673, 955, 116, 160 }, 49, Draw::knob, 0.8f, 40 },
        { { 1642, 931, 177, 168 }, 32, Draw::stretched, 0, 40 },
        { { 1759, 767, 116, 160 }, 49, Draw::knob, 0.8f, 150 },
        { { 1634, 52, 368, 391 }, 63, Draw::stretched, 0, 30 },
        { { 1691, 1122, 270, 65 }, 23, Draw::stretched, 0, 0 },
        { { 1842, 240, 87, 87 }, 53, Draw::stretched, 0, 0 },
        { { 575, 1127, 15 * 2, 13 * 2 }, 10, Draw::stretched, 0, 0 },
        { { 1392, 1127, 15 * 2, 13 * 2 }, 9, Draw::stretched, 0, 1 },
    };
}

std::vector<Caption> mainCaptions()
{
    return {
        at ("Level", 348, 48, 15),
        at ("BBD Type", 477, 48, 15),
        at ("Mix Law", 1730, 48, 15),
        at ("Master", 1859, 48, 15),
        at ("Clip", 1885, 328, 16),
        at ("Reset", 1700, 427, 16),
        at ("Position", 1950, 430, 15),
        inValueBox ("Ratio", { 1644, 500, 114, 260 }),
        inValueBox ("Thresh", { 1743, 529, 151, 185 }),
        inValueBox ("Release", { 1879, 500, 114, 260 }),
        inValueBox ("Mix", { 1759, 767, 116, 160 }),
        inValueBox ("Sat", { 1673, 955, 116, 160 }),
        inValueBox ("Out", { 1849, 955, 116, 160 }),
    };
}
} // namespace layout
