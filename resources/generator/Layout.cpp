/*
 * Builds the lists of controls and captions that the background generator and the preview work
 * from. Each Control pairs a rectangle from the PanelLayout table (through rect) with its first
 * resource number, a drawing rule and the frame the preview shows. Each Caption is placed relative
 * to those rectangles by the small helpers below. frameArea turns a Control into the rectangle one
 * strip frame occupies, and regenSteps and plateSpots derive click-spot rectangles from fractions
 * of their knobs. Panel lists are in panel units and the caller shifts them by dx; the main list
 * is already in background pixels.
 */
#include "Layout.h"

#include <cmath>

namespace layout
{
namespace
{
using R = juce::Rectangle<float>;

// A switch's face lies this far inside the top and bottom of its rectangle.
constexpr float switchFaceInset = 13.0f;

// Knobs and faders show their value text centred in the bottom strip of their rectangle (about
// 16 units above the bottom edge) while hovered; the caption sits in that place, so the value
// replaces the caption while the user turns the control.
Caption inValueBox (const juce::String& text, const Box& b)
{
    const auto r = rect (b);
    // With a rectangle from y 0 to 100, the caption runs from 71 to 91, so its centre sits 19
    // units above the bottom edge.
    return { text, r.getCentreX(), r.getBottom() - 29.0f, 20.0f };
}
// The caption's bottom lies gap + 5 above r: for r.y 100 and the default gap 4, the caption spans
// 71 to 91.
Caption above (const juce::String& text, R r, float gap = 4.0f) { return { text, r.getCentreX(), r.getY() - gap - 25.0f, 20.0f }; }
// Trimming switchFaceInset off the top anchors the caption to the switch face rather than the
// whole rectangle, so it sits 13 units lower than above() on the raw rectangle.
Caption aboveFace (const juce::String& text, const Box& b) { return above (text, rect (b).withTrimmedTop (switchFaceInset)); }
// Over the lower edge of a switch or a pair of click zones.
Caption onFoot (const juce::String& text, const Box& b, float height = 20.0f)
{
    const auto r = rect (b);
    // The caption starts 11 units above the bottom edge, so at the default height of 20 it covers
    // the edge and hangs 9 units below it.
    return { text, r.getCentreX(), r.getBottom() - 11.0f, height };
}
// Under a control of the top bar.
Caption below (const juce::String& text, const Box& b)
{
    const auto r = rect (b);
    // A 2-unit gap below the rectangle and a 15-unit height, smaller than the 20 used for panel
    // captions.
    return { text, r.getCentreX(), r.getBottom() + 2.0f, 15.0f };
}
Caption at (const juce::String& text, float cx, float top, float height = 20.0f) { return { text, cx, top, height }; }
const juce::String dotTrip = juce::String::fromUTF8 ("Dot \xc2\xb7 Trip");

// The module's saturation caption: over its meter, centred on its knob.
Caption saturationCaption (const Box& knob, const Box& meter) { return at ("Sat", rect (knob).getCentreX(), meter.y - 26.0f); }
} // namespace

// For zone controls, placeControl draws zone n pressed when frame is n (counting from 1) and draws
// none pressed at 0, so rhythm previews its first zone pressed and pingPong its second.
std::vector<Control> delayControls()
{
    using namespace delay;
    return {
        { rect (power), 24, Draw::stretched, 0, 1 },
        { rect (lamp), 70, Draw::stretched, 0, 0 },
        { rect (clockRate), 49, Draw::knob, 0.8f, 96 },
        { rect (clockUnit), 0, Draw::stretched, 0, 0 },
        { rect (lockToDaw), 20, Draw::stretched, 0, 0 },
        { rect (offsetLeft), 50, Draw::smallKnob, 0, 40 },
        { rect (offsetRight), 50, Draw::smallKnob, 0, 90 },
        { rect (rhythm), 17, Draw::zones2Wide, 0, 1, { 17, 18 } },
        { rect (texture), 49, Draw::knob, 0.8f, 50 },
        { rect (tapPad), 68, Draw::stretched, 0, 0 },
        { rect (regen), 47, Draw::knob, 0.8f, 95 },
        { rect (pingPong), 29, Draw::zones2Pp, 0, 2, { 29, 30 } },
        { rect (modRate), 49, Draw::knob, 0.8f, 40 },
        { rect (modDepth), 49, Draw::knob, 0.8f, 75 },
        { rect (saturation), 49, Draw::knob, 0.8f, 60 },
        { rect (saturationMeter), 32, Draw::stretched, 0, 60 },
        { rect (hpf), 59, Draw::knob, 0.95f, 20 },
        { rect (bandwidth), 49, Draw::knob, 0.8f, 110 },
        { rect (lpf), 60, Draw::knob, 0.95f, 90 },
        { rect (input), 59, Draw::knob, 0.95f, 55 },
        { rect (phase), 8, Draw::stretched, 0, 0 },
        { rect (mix), 49, Draw::knob, 0.8f, 75 },
        { rect (output), 60, Draw::knob, 0.95f, 55 },
    };
}

std::vector<Caption> delayCaptions()
{
    using namespace delay;
    // Left and Right sit 9 units below the top of their small-knob rectangles, while Offset is
    // placed 34 units left of the left knob's rectangle as one label for both.
    return {
        inValueBox ("Clock Rate", clockRate),
        aboveFace ("Lock", lockToDaw),
        above ("Division", rect (division), 6.0f),
        at ("Left", rect (offsetLeft).getCentreX(), offsetLeft.y + 9.0f, 16),
        at ("Right", rect (offsetRight).getCentreX(), offsetRight.y + 9.0f, 16),
        at ("Offset", offsetLeft.x - 34.0f, offsetLeft.y + 39.0f, 16),
        onFoot (dotTrip, rhythm, 16),
        inValueBox ("Texture", texture),
        aboveFace ("Ping Pong", pingPong),
        inValueBox ("Regen", regen),
        inValueBox ("Mod Rate", modRate),
        inValueBox ("Mod Depth", modDepth),
        saturationCaption (saturation, saturationMeter),
        inValueBox ("HPF", hpf),
        inValueBox ("BW", bandwidth),
        inValueBox ("LPF", lpf),
        inValueBox ("Input", input),
        onFoot ("Phase", phase),
        inValueBox ("Mix", mix),
        inValueBox ("Output", output),
    };
}

juce::Rectangle<float> frameArea (const Control& c, int frameWidth, int frameHeight, float dx)
{
    // dx moves panel-unit rectangles onto the background, as preview does with leftPanelX and
    // rightPanelX.
    const auto b = c.bounds.translated (dx, 0.0f);
    // Height follows the frame's aspect at the rectangle's width: a 100-wide rectangle with 120x96
    // frames gives h = 80.
    const float w = b.getWidth(), h = w * (float) frameHeight / (float) frameWidth;
    switch (c.draw)
    {
        // placement scales the half-height to set the frame's centre: with b.y 0, height 120 and
        // placement 0.8, the centre is 48, so the 80-high frame spans 8 to 88.
        case Draw::knob: return { b.getX(), b.getY() + b.getHeight() / 2 * c.placement - h / 2, w, h };
        // The frame is drawn at half size, but the full w/2 is subtracted from 0.74w: for b (0, 0,
        // 100, 120) and a square frame the result is (24, 49, 50, 50), centred at (49, 74).
        case Draw::smallKnob: return { b.getX() + w * 0.74f - w / 2, b.getY() + b.getHeight() / 2 * 1.65f - h / 2, w / 2, h / 2 };
        // Stretched and zone controls use the rectangle as it is; placeControl splits zone
        // controls itself and does not call this for them.
        default: return b;
    }
}

std::vector<juce::Rectangle<float>> regenSteps()
{
    // Where the editor places the step buttons at the reference size, in whole units.
    const auto knob = rect (delay::regen);
    std::vector<juce::Rectangle<float>> steps;
    // Eleven steps, n from 0 to 10. Positions are fractions of the knob rectangle cut to whole
    // units: knob x 200, width 150 and fraction 0.31 give 246.5, stored as 246. Step 5 takes
    // regenMiddleStepWidth and the others are square.
    for (int n = 0; n <= 10; ++n)
        steps.push_back ({ (float) (int) (knob.getX() + knob.getWidth() * delay::regenSteps[n][0]),
                           (float) (int) (knob.getY() + knob.getHeight() * delay::regenSteps[n][1]),
                           n == 5 ? delay::regenMiddleStepWidth : delay::regenStepSize, delay::regenStepSize });
    return steps;
}

std::vector<Control> reverbControls()
{
    using namespace reverb;
    // The reverb rhythm's preview frame is 0, so neither of its zones is drawn pressed.
    return {
        { rect (power), 24, Draw::stretched, 0, 1 },
        { rect (preDelay), 49, Draw::knob, 0.8f, 45 },
        { rect (lockToDaw), 20, Draw::stretched, 0, 1 },
        { rect (rhythm), 17, Draw::zones2Wide, 0, 0, { 17, 18 } },
        { rect (damping), 49, Draw::knob, 0.8f, 100 },
        { rect (tapPad), 69, Draw::stretched, 0, 0 },
        { rect (decay), 48, Draw::knob, 0.85f, 100 },
        { rect (diffusionOne), 49, Draw::knob, 0.8f, 80 },
        { rect (plateSize), 52, Draw::knob, 1.18f, 1 },
        { rect (saturation), 49, Draw::knob, 0.8f, 30 },
        { rect (saturationMeter), 32, Draw::stretched, 0, 30 },
        { rect (diffusionTwo), 49, Draw::knob, 0.8f, 60 },
        { rect (hpf), 57, Draw::knob, 0.95f, 30 },
        { rect (bandwidth), 49, Draw::knob, 0.8f, 120 },
        { rect (lpf), 58, Draw::knob, 0.95f, 80 },
        { rect (input), 57, Draw::knob, 0.95f, 55 },
        { rect (mix), 49, Draw::knob, 0.8f, 40 },
        { rect (output), 58, Draw::knob, 0.95f, 55 },
    };
}

std::vector<juce::Rectangle<float>> plateSpots()
{
    const auto knob = rect (reverb::plateSize);
    const float w = reverb::plateSpotSize;
    std::vector<juce::Rectangle<float>> spots;
    // Unlike regenSteps, these positions keep their fractions; each spot is a plateSpotSize square
    // placed at a fraction of the plate-size knob's rectangle.
    for (const auto& spot : reverb::plateSpots)
        spots.push_back ({ knob.getX() + spot[0] * knob.getWidth(), knob.getY() + spot[1] * knob.getHeight(), w, w });
    return spots;
}

std::vector<Caption> reverbCaptions()
{
    using namespace reverb;
    return {
        inValueBox ("Pre Delay", preDelay),
        aboveFace ("Lock", lockToDaw),
        above ("Division", rect (division), 6.0f),
        onFoot (dotTrip, rhythm, 16),
        inValueBox ("Damping", damping),
        inValueBox ("Decay", decay),
        inValueBox ("Diffusion 1", diffusionOne),
        inValueBox ("Plate Size", plateSize),
        saturationCaption (saturation, saturationMeter),
        inValueBox ("Diffusion 2", diffusionTwo),
        inValueBox ("HPF", hpf),
        // Short as on the delay panel: the HPF fader's lower end reaches into this knob's rectangle,
        // so a longer word would run under its thumb.
        inValueBox ("BW", bandwidth),
        inValueBox ("LPF", lpf),
        inValueBox ("Input", input),
        inValueBox ("Mix", mix),
        inValueBox ("Output", output),
    };
}

std::vector<Control> mainControls()
{
    using namespace window;
    // These are background pixels, so preview places them with dx 0. duckingMode's three zones
    // draw from resources 12, 28 and 16 in that order, with the first one pressed in the preview.
    return {
        { rect (bypass), 36, Draw::stretched, 0, 0 },
        { rect (polarity), 37, Draw::stretched, 0, 0 },
        { rect (oversampling), 38, Draw::stretched, 0, 1 },
        { rect (noiseSwitch), 22, Draw::stretched, 0, 1 },
        { rect (noiseAmount), 21, Draw::knob, 1.0f, 40 },
        { rect (bbdType), 5, Draw::knob, 1.0f, 0 },
        { rect (moduleOrder), 45, Draw::stretched, 0, 0 },
        { rect (processingType), 46, Draw::stretched, 0, 0 },
        { rect (abSwitch), 40, Draw::stretched, 0, 0 },
        { rect (abCopy), 41, Draw::stretched, 0, 0 },
        { rect (mixType), 15, Draw::knob, 1.0f, 3 },
        { rect (mainOut), 13, Draw::knob, 1.0f, 80 },
        { rect (menu), 42, Draw::stretched, 0, 0 },
        { rect (duckingMode), 12, Draw::zones3, 0, 1, { 12, 28, 16 } },
        { rect (duckingRatio), 61, Draw::knob, 0.95f, 40 },
        { rect (duckingThreshold), 49, Draw::knob, 0.8f, 70 },
        { rect (duckingMeter), 19, Draw::stretched, 0, 40 },
        { rect (duckingRelease), 62, Draw::knob, 0.95f, 60 },
        { rect (reset), 26, Draw::stretched, 0, 0 },
        { rect (outputGain), 49, Draw::knob, 0.8f, 75 },
        { rect (outputMeter), 34, Draw::stretched, 0, 90 },
        { rect (saturation), 49, Draw::knob, 0.8f, 40 },
        { rect (saturationMeter), 32, Draw::stretched, 0, 40 },
        { rect (outputMix), 49, Draw::knob, 0.8f, 150 },
        { rect (emblem), 63, Draw::stretched, 0, 30 },
        { rect (readoutMode), 23, Draw::stretched, 0, 0 },
        { rect (clipLamp), 53, Draw::stretched, 0, 0 },
        { rect (leftChainIndicator), 10, Draw::stretched, 0, 0 },
        { rect (rightChainIndicator), 9, Draw::stretched, 0, 1 },
    };
}

// Top-bar knobs are labelled below their rectangles and the strip's knobs inside their value
// boxes. Position sits 25 units above duckingPosition with a height of 15, so its bottom is 10
// units above that box, which has no entry in mainControls.
std::vector<Caption> mainCaptions()
{
    using namespace window;
    const auto lamp = rect (clipLamp);
    // reduced trims the inset from both top and bottom, so Reset starts at the face's lower edge:
    // a rectangle from 0 to 100 gives a face from 13 to 87 and a caption starting at 87.
    const auto resetFace = rect (reset).reduced (0.0f, switchFaceInset);
    return {
        below ("Level", noiseAmount),
        below ("BBD Type", bbdType),
        below ("Mix Law", mixType),
        below ("Master", mainOut),
        // On the whole unit left of the lamp's centre.
        at ("Clip", std::floor (lamp.getCentreX()), lamp.getBottom() + 1.0f, 16),
        at ("Reset", resetFace.getCentreX(), resetFace.getBottom(), 16),
        at ("Position", rect (duckingPosition).getCentreX(), duckingPosition.y - 25.0f, 15),
        inValueBox ("Ratio", duckingRatio),
        inValueBox ("Thresh", duckingThreshold),
        inValueBox ("Release", duckingRelease),
        inValueBox ("Mix", outputMix),
        inValueBox ("Sat", saturation),
        inValueBox ("Out", outputGain),
    };
}
} // namespace layout
