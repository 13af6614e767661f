/*
 * Draws every bitmap of the interface in code, each through a function that paints the image from
 * scratch. Most images are strips of equal frames built by the strip helper with a per-frame
 * lambda, where the frame index stands for a state, a selection or a value. `inventory` lists each
 * resource by id with its width, total height (frame height times frame count), frame count and a
 * factory that builds the image when called. Parts that look the same in every frame, such as knob
 * scales, unlit ring segments, fader grooves and the emblem rings, stay out of the strips;
 * `printStaticPart` draws them for the backgrounds. It uses the same specs, ring constants and
 * fader geometry as the strips, so both line up pixel for pixel.
 */
#include "Images.h"

#include "Art.h"

namespace images
{
namespace
{
using namespace art;
using juce::Colour;
using juce::Graphics;
using R = juce::Rectangle<float>;
using P = juce::Point<float>;

// Accents by owner: the delay module amber, the reverb teal, the output stage and everything the
// two modules share light steel.
const Colour delayAccent = colour::delay;
const Colour reverbAccent = colour::reverb;
const Colour sharedAccent = colour::output;

// Steps the text height down by 0.5 from maxHeight until the string fits maxWidth. It never goes
// lower than the first step at or below 8, even if the text is still too wide, and a maxHeight of
// 8 or less comes back unchanged.
float fitHeight (const juce::String& s, float maxWidth, float maxHeight, bool bold = true)
{
    float h = maxHeight;
    while (h > 8.0f && textWidth (s, h, bold) > maxWidth)
        h -= 0.5f;
    return h;
}

// --- Small switches of the top bar -------------------------------------------------------

juce::Image labelledSwitch (int w, int h, const juce::String& off, const juce::String& on, Colour accent)
{
    // Two frames with the same face: frame 0 shows `off` unlit and frame 1 shows `on` lit.
    return strip (w, h, 2, [=] (Graphics& g, int frame, R b) {
        const auto face = b.reduced (2.0f, 3.0f);
        const auto& s = frame == 0 ? off : on;
        // The width given to fitHeight is the face width less 8, divided by 0.8, which loosens the
        // fit. The result is also capped at 17 and at half the frame height.
        textSwitch (g, face.reduced (1.0f, 0.0f), s, frame == 1, accent, juce::jmin (17.0f, fitHeight (s, (face.getWidth() - 8) / 0.8f, h * 0.5f)));
    });
}

/** A display-like selector: both states are modes, not off/on, so neither is lit; the text
    tells them apart, with a row of dots for the position. */
void displayFace (Graphics& g, R face, const juce::String& s, Colour textColour, int index, int count)
{
    // Both modes are drawn unlit, with a corner radius of 20% of the face height and never more
    // than 6.
    switchFace (g, face, false, textColour, false, juce::jmin (6.0f, face.getHeight() * 0.2f));
    // The bottom 22% of the face is kept free for the row of position dots.
    const auto textArea = face.withTrimmedBottom (face.getHeight() * 0.22f);
    text (g, s, textArea, fitHeight (s, face.getWidth() - 12, face.getHeight() * 0.5f), textColour);

    const float dot = 3.0f, gap = 7.0f;
    // Centres the row of `count` dots, spaced 7 apart. With 2 dots x0 is the centre minus 3.5, so
    // they sit at ±3.5; with 7 dots x0 is the centre minus 21.
    const float x0 = face.getCentreX() - gap * (float) (count - 1) / 2;
    for (int i = 0; i < count; ++i)
    {
        g.setColour (i == index ? textColour : colour::hairline);
        g.fillEllipse (x0 + gap * (float) i - dot / 2, face.getBottom() - 7.5f - dot / 2, dot, dot);
    }
}

// One frame per name, so frame i shows names[i] and lights dot i. An entry's frame count must
// therefore equal the number of names.
juce::Image selector (int w, int h, const juce::StringArray& names, Colour accent)
{
    return strip (w, h, names.size(), [=] (Graphics& g, int frame, R b) {
        displayFace (g, b.reduced (2.0f, 3.0f), names[frame], accent.brighter (0.2f), frame, names.size());
    });
}

/** Module order: the two module codes in their accents, the first one running first. */
juce::Image moduleOrder()
{
    // Frame 0 reads BBD > REV and frame 1 reads REV > BBD, each code coloured by its module.
    return strip (126, 38, 2, [] (Graphics& g, int frame, R b) {
        const auto face = b.reduced (2.0f, 3.0f);
        switchFace (g, face, false, sharedAccent, false, 6.0f);
        const juce::String first = frame == 0 ? "BBD" : "REV", second = frame == 0 ? "REV" : "BBD";
        const float th = 19.0f;
        const float w1 = textWidth (first, th), w2 = textWidth (second, th), wa = textWidth (">", th);
        // Starts the run so that both codes, the arrow and the two 3-pixel gaps (the +6) together
        // sit centred on the face.
        float x = face.getCentreX() - (w1 + wa + w2 + 6) / 2;
        auto colourOf = [] (const juce::String& s) {
            // Any string other than "BBD" gets the reverb accent.
            return s == "BBD" ? delayAccent : reverbAccent;
        };
        text (g, first, { x, face.getY(), w1 + 1, face.getHeight() }, th, colourOf (first), true, juce::Justification::centredLeft);
        x += w1 + 3;
        text (g, ">", { x, face.getY(), wa + 1, face.getHeight() }, th, colour::caption, true, juce::Justification::centredLeft);
        x += wa + 3;
        text (g, second, { x, face.getY(), w2 + 1, face.getHeight() }, th, colourOf (second), true, juce::Justification::centredLeft);
    });
}

/** A/B: a two-segment switch; the lit segment is the side shown. */
juce::Image abSwitch()
{
    // Frame 0 lights the A segment and frame 1 the B segment; the other one stays drawn but unlit.
    return strip (96, 38, 2, [] (Graphics& g, int frame, R b) {
        const auto face = b.reduced (2.0f, 3.0f);
        switchFace (g, face, false, sharedAccent, false, 6.0f);
        // The left segment is the left half of the face, inset by 3 on every side.
        auto left = face.withWidth (face.getWidth() / 2).reduced (3.0f);
        // The right segment keeps the same size and starts 3 past the centre, which mirrors the
        // left inset.
        auto right = left.withX (face.getCentreX() + 3.0f);
        textSwitch (g, left, "A", frame == 0, sharedAccent, 20.0f);
        textSwitch (g, right, "B", frame == 1, sharedAccent, 20.0f);
    });
}

juce::Image abCopy()
{
    // Four frames: 0 is A>B up, 1 is A>B pressed, 2 is B>A up and 3 is B>A pressed.
    return strip (64, 38, 4, [] (Graphics& g, int frame, R b) {
        const auto face = b.reduced (2.0f, 3.0f);
        const bool pressed = (frame % 2) == 1;
        const juce::String s = frame < 2 ? "A>B" : "B>A";
        // `pressed` is passed both as the lit state and as the pressed style, so a pressed frame
        // is lit and also pressed in.
        textSwitch (g, face, s, pressed, sharedAccent, fitHeight (s, face.getWidth() - 10, 19.0f), pressed);
    });
}

// Frame 1 is the on state. With pressedStyle, the face is drawn pressed in and the icon moves down
// 1 pixel, but only when on.
juce::Image iconSwitch (int w, int h, Colour accent, bool pressedStyle,
                        const std::function<void (Graphics&, R, Colour)>& icon)
{
    return strip (w, h, 2, [=] (Graphics& g, int frame, R b) {
        const auto face = b.reduced (2.0f, 3.0f);
        const bool on = frame == 1;
        switchFace (g, face, on, accent, pressedStyle && on, juce::jmin (6.0f, face.getHeight() * 0.2f));
        icon (g, face.translated (0.0f, pressedStyle && on ? 1.0f : 0.0f), switchTextColour (on, accent));
    });
}

// Three rounded bars, 3 thick and 7 apart, centred in r; their width is 55% of r and at most 24.
void menuIcon (Graphics& g, R r, Colour c)
{
    g.setColour (c);
    const float w = juce::jmin (r.getWidth() * 0.55f, 24.0f), cx = r.getCentreX(), cy = r.getCentreY();
    for (int i = -1; i <= 1; ++i)
        g.fillRoundedRectangle (cx - w / 2, cy + (float) i * 7.0f - 1.5f, w, 3.0f, 1.5f);
}

// The triangle size is 32% of r's smaller side. The base sits 0.6 of that behind the centre and
// the tip 0.8 ahead, in the direction given by `left`.
void arrowIcon (Graphics& g, R r, Colour c, bool left)
{
    juce::Path p;
    const float cx = r.getCentreX(), cy = r.getCentreY(), s = juce::jmin (r.getWidth(), r.getHeight()) * 0.32f;
    if (left)
        p.addTriangle (cx + s * 0.6f, cy - s, cx + s * 0.6f, cy + s, cx - s * 0.8f, cy);
    else
        p.addTriangle (cx - s * 0.6f, cy - s, cx - s * 0.6f, cy + s, cx + s * 0.8f, cy);
    g.setColour (c);
    g.fillPath (p);
}

// Has no face, only the arrow. The pressed frame moves the arrow down 1 and uses the value colour
// in place of the caption colour.
juce::Image arrowButton (bool left)
{
    return strip (22, 38, 2, [=] (Graphics& g, int frame, R b) {
        const bool pressed = frame == 1;
        arrowIcon (g, b.translated (0.0f, pressed ? 1.0f : 0.0f), pressed ? colour::value : colour::caption, left);
    });
}

// The icon is a diagonal arrow across the centre, 16 wide and 10 tall, from upper left to lower
// right. Only frame 1 is pressed in and lit.
juce::Image windowSizeButton()
{
    return strip (50, 24, 2, [] (Graphics& g, int frame, R b) {
        const bool pressed = frame == 1;
        const auto face = b.reduced (2.0f);
        switchFace (g, face, pressed, sharedAccent, pressed, 4.0f);
        g.setColour (switchTextColour (pressed, sharedAccent));
        const auto c = face.getCentre();
        juce::Path p;
        p.addArrow ({ c.x - 8, c.y - 5, c.x + 8, c.y + 5 }, 2.0f, 7.0f, 6.0f);
        g.fillPath (p);
    });
}

// --- Square buttons of the panels: the face fills the central 70 % that takes the clicks ---

R squareFace (R b) { return b.withSizeKeepingCentre (b.getWidth() * 0.66f, b.getHeight() * 0.66f); }

// The face is the central 66% of the frame with a corner radius of 10; the content is drawn in the
// face, using the text colour for the on or off state.
juce::Image squareButton (int w, int h, Colour accent, bool pressedStyle,
                          const std::function<void (Graphics&, R, Colour)>& content)
{
    return strip (w, h, 2, [=] (Graphics& g, int frame, R b) {
        const bool on = frame == 1;
        const auto face = squareFace (b);
        switchFace (g, face, on, accent, pressedStyle && on, 10.0f);
        content (g, face.translated (0.0f, pressedStyle && on ? 1.0f : 0.0f), switchTextColour (on, accent));
    });
}

// A circle with a radius of 26% of r's height, crossed by a slash a little longer than its
// diameter.
void phaseIcon (Graphics& g, R r, Colour c)
{
    const float s = r.getHeight() * 0.26f;
    const auto cc = r.getCentre();
    g.setColour (c);
    g.drawEllipse (cc.x - s, cc.y - s, s * 2, s * 2, 3.5f);
    g.drawLine (cc.x - s * 1.05f, cc.y + s * 1.35f, cc.x + s * 1.05f, cc.y - s * 1.35f, 3.5f);
}

// Apart from its centre, the lock uses fixed pixel sizes that do not depend on r. The body runs
// from 9 above the centre to 8 below it, and the "DAW" label starts 1 pixel below the body.
void lockIcon (Graphics& g, R r, Colour c)
{
    const auto cc = r.getCentre();
    g.setColour (c);
    const R body { cc.x - 12.0f, cc.y - 9.0f, 24.0f, 17.0f };
    juce::Path shackle;
    // JUCE arc angles run clockwise from twelve o'clock, so -90 to 90 degrees draws the shackle
    // over the top from left to right. The two short lines after it form its legs.
    shackle.addCentredArc (cc.x, cc.y - 10.0f, 7.5f, 8.0f, 0.0f, degrees (-90.0f), degrees (90.0f), true);
    shackle.lineTo (cc.x + 7.5f, cc.y - 9.0f);
    shackle.startNewSubPath (cc.x - 7.5f, cc.y - 10.0f);
    shackle.lineTo (cc.x - 7.5f, cc.y - 9.0f);
    g.strokePath (shackle, juce::PathStrokeType (3.0f));
    g.fillRoundedRectangle (body, 3.0f);
    text (g, "DAW", { r.getX(), cc.y + 9.0f, r.getWidth(), 16.0f }, 13.0f, c);
}

// The arc runs from 40 to 330 degrees, leaving a 70-degree gap, and the arrow head is placed at
// the arc's 40-degree end.
void resetIcon (Graphics& g, R r, Colour c)
{
    const auto cc = r.getCentre();
    const float rad = r.getHeight() * 0.24f;
    juce::Path arc;
    arc.addCentredArc (cc.x, cc.y, rad, rad, 0.0f, degrees (40.0f), degrees (330.0f), true);
    g.setColour (c);
    g.strokePath (arc, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    const auto tip = polar (cc, rad, degrees (40.0f));
    juce::Path head;
    head.addTriangle (tip.x - 7.0f, tip.y - 7.0f, tip.x + 6.0f, tip.y - 1.0f, tip.x - 3.0f, tip.y + 7.0f);
    g.fillPath (head.createPathWithRoundedCorners (1.0f));
}

// The arc from 35 to 325 degrees leaves a 70-degree gap around the top. The stem starts 3 above
// the ring and stops just above the centre.
void powerIcon (Graphics& g, R r, Colour c)
{
    const auto cc = r.getCentre();
    const float rad = r.getHeight() * 0.27f;
    juce::Path arc;
    arc.addCentredArc (cc.x, cc.y + 1.0f, rad, rad, 0.0f, degrees (35.0f), degrees (325.0f), true);
    g.setColour (c);
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine (cc.x, cc.y - rad - 3.0f, cc.x, cc.y - 1.0f, 3.0f);
}

// The 44-pixel disc sits inside a 64-pixel frame, leaving room for the 5-pixel glow. When on, a
// 70% accent layer covers the dark inset; when off, only a hairline outline is drawn.
juce::Image powerButton()
{
    return strip (64, 64, 2, [] (Graphics& g, int frame, R b) {
        const bool on = frame == 1;
        const auto face = b.withSizeKeepingCentre (44.0f, 44.0f);
        juce::Path shape;
        shape.addEllipse (face);
        if (on)
            glow (g, shape, sharedAccent, 5.0f);
        g.setColour (colour::inset);
        g.fillPath (shape);
        if (on)
        {
            g.setColour (sharedAccent.withAlpha (0.7f));
            g.fillPath (shape);
        }
        else
        {
            g.setColour (colour::hairline);
            g.strokePath (shape, juce::PathStrokeType (1.5f));
        }
        powerIcon (g, face, switchTextColour (on, sharedAccent));
    });
}

// --- Click zones: each image carries one button of a row; the others are separate images ---

juce::Image zoneButton (int w, int h, R face, const juce::String& label, Colour accent, float textHeight)
{
    // The face is given in frame coordinates and the frame bounds are ignored. Everything outside
    // the face stays transparent, so these images can sit side by side as parts of one row.
    return strip (w, h, 2, [=] (Graphics& g, int frame, R) {
        textSwitch (g, face, label, frame == 1, accent, fitHeight (label, face.getWidth() - 6, textHeight));
    });
}

// --- Tap pad and lamps ----------------------------------------------------------------------

juce::Image tapPad (bool lit)
{
    // A single image, not a strip; the unlit and lit pads are separate resources. The glow is
    // drawn first, then a dark copy of the face 2 pixels lower as a shadow, then the gradient face
    // on top.
    juce::Image image (juce::Image::ARGB, 109, 90, true, juce::SoftwareImageType());
    Graphics g (image);
    const R face { 18.0f, 15.0f, 73.0f, 60.0f };
    juce::Path shape;
    shape.addRoundedRectangle (face, 10.0f);
    if (lit)
        glow (g, shape, colour::value, 6.0f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle (face.translated (0.0f, 2.0f), 10.0f);
    g.setGradientFill (juce::ColourGradient (lit ? colour::value.withAlpha (0.9f) : colour::bodyTop, 0.0f, face.getY(),
                                             lit ? colour::output.withAlpha (0.75f) : colour::bodyBottom, 0.0f, face.getBottom(), false));
    g.fillPath (shape);
    g.setColour (lit ? colour::value : colour::hairline);
    g.strokePath (shape, juce::PathStrokeType (1.5f));
    text (g, "TAP", face, 20.0f, lit ? colour::window : colour::caption, true, juce::Justification::centred, 0.1f);
    return image;
}

// A square single-frame image with the lamp centred in it.
juce::Image lampImage (int size, Colour c, bool lit, float radius)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    Graphics g (image);
    lamp (g, { size / 2.0f, size / 2.0f }, radius, c, lit);
    return image;
}

// Frame 0 draws the lamp unlit and frame 1 lit, centred in the frame.
juce::Image lampStrip (int w, int h, Colour c, float radius)
{
    return strip (w, h, 2, [=] (Graphics& g, int frame, R b) {
        lamp (g, b.getCentre(), radius, c, frame == 1);
    });
}

// The corner radius of 12.5 is half the face height of 25, so both ends are fully round.
juce::Image monoBadge()
{
    juce::Image image (juce::Image::ARGB, 95, 28, true, juce::SoftwareImageType());
    Graphics g (image);
    const R face { 1.5f, 1.5f, 92.0f, 25.0f };
    g.setColour (colour::panel);
    g.fillRoundedRectangle (face, 12.5f);
    g.setColour (delayAccent);
    g.drawRoundedRectangle (face, 12.5f, 2.0f);
    text (g, "MONO", face, 17.0f, delayAccent, true, juce::Justification::centred, 0.12f);
    return image;
}

// --- Knobs ----------------------------------------------------------------------------------

struct KnobSpec
{
    // `id` is the resource id; `fw` and `fh` are the frame size and `frames` the frame count.
    // `centre` and `outer` are in frame pixels.
    int id, fw, fh, frames;
    P centre;
    float outer;
    Colour accent;
    bool scale; // too small a knob gets no scale marks
};

// Each inventory entry for these ids has a total height of fh times frames; for id 47 that is 205
// × 161 = 33005.
const KnobSpec knobSpecs[] = {
    { 47, 204, 205, 161, { 102.0f, 102.0f }, 98.0f, delayAccent, true },
    { 48, 277, 260, 160, { 138.5f, 130.0f }, 124.0f, reverbAccent, true },
    { 49, 151, 151, 151, { 75.5f, 75.5f }, 74.0f, sharedAccent, true },
    { 50, 34, 34, 140, { 17.0f, 17.0f }, 16.5f, delayAccent, false },
};

// Linear search by id. An unknown id asserts in debug builds and falls back to the first spec.
const KnobSpec& knobSpec (int id)
{
    for (const auto& k : knobSpecs)
        if (k.id == id)
            return k;
    jassertfalse;
    return knobSpecs[0];
}

// Each frame maps to a value of frame / (frames − 1), from 0 to 1; with 161 frames, frame 80 is
// 0.5. The scale is not drawn here, because printStaticPart prints it under the strip.
juce::Image knobStrip (int id)
{
    const auto& k = knobSpec (id);
    const auto look = knobLookFor (k.outer, k.accent);
    return strip (k.fw, k.fh, k.frames, [=] (Graphics& g, int frame, R) {
        knob (g, k.centre, look, (float) frame / (float) (k.frames - 1));
    });
}

// Three frames for three positions at −50, 0 and 50 degrees. The frame picks both the lit dot (at
// radius 67) and the pointer angle; the pointer runs from radius 20 to 50, with the accent tip at
// 44.
juce::Image plateSelector()
{
    const P c { 108.5f, 76.0f };
    return strip (217, 224, 3, [=] (Graphics& g, int frame, R) {
        const float angles[] = { -50.0f, 0.0f, 50.0f };
        for (int i = 0; i < 3; ++i)
        {
            const auto p = polar (c, 67.0f, degrees (angles[i]));
            g.setColour (i == frame ? reverbAccent : colour::hairline);
            g.fillEllipse (p.x - 5.0f, p.y - 5.0f, 10.0f, 10.0f);
        }
        knobBody (g, c, 56.0f);
        const float a = degrees (angles[frame]);
        g.setColour (colour::value);
        g.drawLine ({ polar (c, 20.0f, a), polar (c, 50.0f, a) }, 5.5f);
        g.setColour (reverbAccent);
        const auto tip = polar (c, 44.0f, a);
        g.fillEllipse (tip.x - 3.5f, tip.y - 3.5f, 7.0f, 7.0f);
    });
}

// Three dots 18 pixels apart on an unlit face; the frame index lights the matching dot.
juce::Image threeStateSelector()
{
    return strip (77, 38, 3, [] (Graphics& g, int frame, R b) {
        const auto face = b.reduced (2.0f, 3.0f);
        switchFace (g, face, false, sharedAccent, false, 6.0f);
        for (int i = 0; i < 3; ++i)
        {
            const float x = face.getCentreX() + (float) (i - 1) * 18.0f;
            g.setColour (i == frame ? sharedAccent : colour::hairline);
            g.fillEllipse (x - 5.0f, face.getCentreY() - 5.0f, 10.0f, 10.0f);
        }
    });
}

/** The mini faders of the top bar: the graphic in the left half, the right half left dark for
    the value text drawn over it. */
juce::Image miniFader (Colour accent)
{
    // 113 frames. The vertical line at x = 58 splits the 116-pixel frame into its graphic half and
    // its text half.
    return strip (116, 34, 113, [=] (Graphics& g, int frame, R b) {
        const auto face = b.reduced (1.0f, 2.0f);
        g.setColour (colour::inset.darker (0.25f));
        g.fillRoundedRectangle (face, 5.0f);
        g.setColour (colour::hairline);
        g.drawRoundedRectangle (face, 5.0f, 1.5f);
        g.drawLine (58.0f, face.getY() + 6.0f, 58.0f, face.getBottom() - 6.0f, 1.0f);

        const float x0 = 11.0f, x1 = 49.0f, y = b.getCentreY();
        // v runs from 0 at frame 0 to 1 at frame 112, and x runs from 11 to 49; frame 56 gives v =
        // 0.5 and x = 30.
        const float v = (float) frame / 112.0f, x = x0 + (x1 - x0) * v;
        g.setColour (colour::hairline);
        g.fillRoundedRectangle (x0 - 2.0f, y - 2.5f, x1 - x0 + 4.0f, 5.0f, 2.5f);
        g.setColour (accent);
        // The accent fill is x − x0 + 4 wide, so a 4-pixel stub stays at the left end even at
        // frame 0.
        g.fillRoundedRectangle (x0 - 2.0f, y - 2.5f, x - x0 + 4.0f, 5.0f, 2.5f);
        g.setColour (colour::value);
        g.fillRoundedRectangle (x - 2.5f, y - 8.0f, 5.0f, 16.0f, 2.0f);
    });
}

// --- Curved faders ---------------------------------------------------------------------------

/** The cubic curve of the curved faders, in frame pixels; side 1 bulges left, side 0 right. */
struct Curve
{
    P p0, p1, p2, p3;
    P at (float t) const
    {
        const float u = 1.0f - t;
        // The standard cubic Bézier (Bernstein form): t = 0 gives p0 and t = 1 gives p3.
        return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    }
};

/** The fader's track sampled evenly along its length from the lower end (t = 1) up, so the
    thumb moves evenly with the value. */
struct FaderTrack
{
    // Control points are fractions of the width, mirrored when `left` is false. The ends sit at
    // 0.82 and the inner points at 0.17, so with left = true the curve bends toward the left edge.
    FaderTrack (float w, float h, bool left) : bulgeLeft (left)
    {
        auto x = [=] (float f) {
            return (left ? f : 1.0f - f) * w;
        };
        // The first point lies slightly above the frame (y = −0.015h) and the last at 0.853h.
        const Curve curve { { x (0.82f), -0.015f * h }, { x (0.17f), 0.20f * h }, { x (0.17f), 0.635f * h }, { x (0.82f), 0.853f * h } };
        for (int i = 0; i <= steps; ++i)
        {
            pts.push_back (curve.at (1.0f - (float) i / steps));
            // Samples go from t = 1 (the lower end) to t = 0, 601 points in all. `length` holds
            // the running chord length, so length[i] is the distance along the track to pts[i].
            length.push_back (i == 0 ? 0.0f : length.back() + pts[(size_t) i].getDistanceFrom (pts[(size_t) i - 1]));
        }

        // The top of the curve leaves the frame; the thumb stops where it is still whole.
        travel = length.back();
        // Moves the end of travel back in 0.5 steps until the point is at least 13 pixels below
        // the top: the thumb's half-height of 9 plus 4.
        while (travel > 0 && pointAt (travel).y < thumbHalf + 4.0f)
            travel -= 0.5f;

        // The track path is the polyline through all the samples, starting at the lower end.
        path.startNewSubPath (pts[0]);
        for (size_t i = 1; i < pts.size(); ++i)
            path.lineTo (pts[i]);
    }

    // lower_bound finds the first sample whose running length is ≥ s, and the index is clamped to
    // 1…steps. The point is then interpolated linearly inside that segment: s ≤ 0 gives pts[0],
    // and s past the end gives the last point. The jmax guards against a zero-length segment.
    P pointAt (float s) const
    {
        auto it = std::lower_bound (length.begin(), length.end(), s);
        const auto i = (size_t) juce::jlimit<long> (1, steps, (long) (it - length.begin()));
        const float f = (s - length[i - 1]) / juce::jmax (1.0e-6f, length[i] - length[i - 1]);
        return pts[i - 1] + (pts[i] - pts[i - 1]) * juce::jlimit (0.0f, 1.0f, f);
    }

    /** Unit vector across the track at s, pointing to the outside of the bend. */
    P across (float s) const
    {
        // The direction comes from the points at s and s + 1 (capped at the end); rotating it by
        // 90 degrees gives the normal, which is then scaled to unit length.
        const auto p = pointAt (s), q = pointAt (juce::jmin (length.back(), s + 1.0f));
        auto n = P (q.y - p.y, p.x - q.x);
        n /= juce::jmax (1.0e-6f, n.getDistanceFromOrigin());
        // Flips the normal so that it points left (x < 0) when the track bends left and right
        // otherwise.
        return (n.x < 0) == bulgeLeft ? n : -n;
    }

    static constexpr int steps = 600;
    static constexpr float thumbHalf = 9.0f;
    bool bulgeLeft;
    std::vector<P> pts;
    std::vector<float> length;
    // The usable length from the lower end; frames and scale marks are spread over 0…travel.
    float travel = 0;
    juce::Path path;
};

/** Groove, track and scale marks: the same in every frame, so printed by the backgrounds. */
void faderStatic (Graphics& g, const FaderTrack& t)
{
    // Eleven ticks at tenths of travel, starting 13 pixels out on the outer side of the bend.
    // Ticks 0, 5 and 10 reach 22 pixels, the others 18.
    g.setColour (colour::hairline.brighter (0.25f));
    for (int i = 0; i <= 10; ++i)
    {
        const float s = t.travel * (float) i / 10.0f;
        const auto p = t.pointAt (s), n = t.across (s);
        g.drawLine ({ p + n * 13.0f, p + n * (i % 5 == 0 ? 22.0f : 18.0f) }, 2.0f);
    }
    g.setColour (colour::bodyBottom);
    // A 14-pixel dark groove under a 7-pixel hairline track; the accent fill in each frame uses
    // the same 7-pixel width.
    g.strokePath (t.path, juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (colour::hairline);
    g.strokePath (t.path, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void faderFrame (Graphics& g, const FaderTrack& t, int frame, Colour accent)
{
    // 111 frames: s runs from 0 at frame 0 to travel at frame 110.
    const float s = t.travel * (float) frame / 110.0f;
    juce::Path fill;
    fill.startNewSubPath (t.pts[0]);
    for (size_t i = 1; i < t.pts.size() && t.length[i] <= s; ++i)
        fill.lineTo (t.pts[i]);
    fill.lineTo (t.pointAt (s));
    g.setColour (accent);
    g.strokePath (fill, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The thumb: a short bar across the track.
    const auto p = t.pointAt (s), d = t.across (s);
    const float angle = std::atan2 (d.y, d.x);
    juce::Path thumb;
    // The bar is 44 long along its local x axis. Rotating it to the angle of the across vector
    // lays it across the track, centred on p.
    thumb.addRoundedRectangle (-22.0f, -FaderTrack::thumbHalf, 44.0f, FaderTrack::thumbHalf * 2, 6.0f);
    thumb.applyTransform (juce::AffineTransform::rotation (angle).translated (p));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The same shape shifted 2 pixels down, in translucent black, serves as the shadow.
    g.fillPath (thumb, juce::AffineTransform::translation (0.0f, 2.0f));
    g.setGradientFill (juce::ColourGradient (colour::bodyTop.brighter (0.15f), p.x, p.y - 22, colour::bodyBottom, p.x, p.y + 22, false));
    g.fillPath (thumb);
    g.setColour (colour::hairline.brighter (0.1f));
    g.strokePath (thumb, juce::PathStrokeType (1.5f));
    g.setColour (colour::value);
    g.drawLine ({ p - d * 15.0f, p + d * 15.0f }, 3.0f);
}

juce::Image faderStrip (int fw, int fh, bool bulgeLeft, Colour accent)
{
    // The track is built once and shared; each copy of the lambda copies only the pointer, not the
    // 601-point vectors.
    const auto track = std::make_shared<FaderTrack> ((float) fw, (float) fh, bulgeLeft);
    return strip (fw, fh, 111, [=] (Graphics& g, int frame, R) {
        faderFrame (g, *track, frame, accent);
    });
}

// --- Meter rings (overlays on top of knobs: everything inside the ring stays transparent) ----

struct Ring
{
    // `centre`, `inner` and `outer` are in frame pixels. `colourAt` receives a position from 0 to
    // 1 along the sweep.
    P centre;
    float inner, outer;
    int segments;
    // When set, the lit range grows from the middle of the sweep (0.5) toward the value, not from
    // the start.
    bool fromCentre;
    std::function<Colour (float)> colourAt;

    // A 300-degree sweep; 30 segments make 10 degrees each, and 24 make 12.5.
    static constexpr float start = degrees (-150.0f), end = degrees (150.0f);

    void segment (Graphics& g, int i, Colour c) const
    {
        // 1.6 degrees are cut from each segment, half at each end.
        const float span = (end - start) / (float) segments, gap = degrees (1.6f);
        const float a0 = start + span * (float) i, a1 = a0 + span;
        juce::Path seg;
        // The arc is stroked at the mid radius with a width of outer − inner and butt caps, so it
        // covers exactly inner to outer.
        seg.addCentredArc (centre.x, centre.y, (inner + outer) / 2, (inner + outer) / 2, 0.0f, a0 + gap / 2, a1 - gap / 2, true);
        g.setColour (c);
        g.strokePath (seg, juce::PathStrokeType (outer - inner, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
};

/** The unlit segments, printed by the backgrounds under the strip. */
void ringStatic (Graphics& g, const Ring& ring)
{
    // Every segment is printed dim, at 55% hairline alpha. The strip draws lit segments over it
    // and stays transparent elsewhere.
    for (int i = 0; i < ring.segments; ++i)
        ring.segment (g, i, colour::hairline.withAlpha (0.55f));
    // Centre-based rings get a marker at angle 0, from 4 inside the ring to 3 outside it.
    if (ring.fromCentre)
    {
        g.setColour (colour::value);
        g.drawLine ({ polar (ring.centre, ring.inner - 4.0f, 0.0f), polar (ring.centre, ring.outer + 3.0f, 0.0f) }, 2.0f);
    }
}

// 151 frames with v = frame / 150. Each segment's lit fraction is the overlap of [lo, hi] with
// [pos0, pos1], divided by the segment's span.
juce::Image ringStrip (int fw, int fh, const Ring& ring)
{
    return strip (fw, fh, 151, [=] (Graphics& g, int frame, R) {
        const float v = (float) frame / 150.0f;
        for (int i = 0; i < ring.segments; ++i)
        {
            const float pos0 = (float) i / (float) ring.segments, pos1 = (float) (i + 1) / (float) ring.segments;
            const float lo = ring.fromCentre ? juce::jmin (v, 0.5f) : 0.0f, hi = ring.fromCentre ? juce::jmax (v, 0.5f) : v;
            // Example: 24 segments, fromCentre, v = 0.6 gives lo = 0.5 and hi = 0.6. Segment 12
            // (0.5 to 0.5417) is fully lit. Segment 14 (0.5833 to 0.625) gets 0.4, so its alpha is
            // 0.25 + 0.3 = 0.55. Segments with no overlap are not drawn.
            const float lit = juce::jlimit (0.0f, 1.0f, (juce::jmin (hi, pos1) - juce::jmax (lo, pos0)) / (pos1 - pos0));
            if (lit > 0.0f)
                ring.segment (g, i, ring.colourAt ((pos0 + pos1) / 2).withMultipliedAlpha (0.25f + 0.75f * lit));
        }
    });
}

Colour heat (float pos)
{
    // Steel through amber to red over the last third: saturation reads as heat.
    if (pos < 0.55f)
        return colour::output;
    if (pos < 0.8f)
        return colour::output.interpolatedWith (colour::delay, (pos - 0.55f) / 0.25f);
    return colour::delay.interpolatedWith (colour::warning, (pos - 0.8f) / 0.2f);
}

// Fields in order: centre, inner radius, outer radius, segment count, fromCentre, colour function.
const Ring saturationRing { { 125.5f, 124.0f }, 92.0f, 114.0f, 30, false, heat };
const Ring duckingRing { { 124.5f, 124.0f }, 90.0f, 112.0f, 30, false, [] (float) {
                            return colour::output;
                        } };
// The only ring that fills from the centre, with 24 segments.
const Ring outputRing { { 89.0f, 88.0f }, 66.0f, 82.0f, 24, true, [] (float) {
                           return colour::output;
                       } };

// --- The decoration over the top of the main strip ------------------------------------------

const P emblemCentre { 184.0f, 80.0f };

// Two circles of radius 70 and 58 around the emblem centre, plus 24 ticks every 15 degrees that
// run inward from radius 48. Every sixth tick reaches 40, the rest 44. The comets in `animation`
// run at radius 64, between the two circles.
void emblemStatic (Graphics& g)
{
    const auto c = emblemCentre;
    g.setColour (colour::hairline);
    g.drawEllipse (c.x - 70, c.y - 70, 140, 140, 1.5f);
    g.drawEllipse (c.x - 58, c.y - 58, 116, 116, 1.0f);
    g.setColour (colour::hairline.brighter (0.3f));
    for (int i = 0; i < 24; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / 24.0f;
        g.drawLine ({ polar (c, 48.0f, a), polar (c, i % 6 == 0 ? 40.0f : 44.0f, a) }, 1.5f);
    }
}

// 200 frames make one full turn; a 201st frame would match frame 0, so the loop has no jump. The
// frame size matches printStaticPart's entry for id 63.
juce::Image animation()
{
    return strip (368, 391, 200, [] (Graphics& g, int frame, R) {
        // Two comets, one per module, chasing each other around the ring once per loop.
        const float turn = juce::MathConstants<float>::twoPi * (float) frame / 200.0f;
        const Colour accents[] = { colour::delay, colour::reverb };
        for (int k = 0; k < 2; ++k)
        {
            // The second comet is half a turn (π) behind the first.
            const float head = turn + juce::MathConstants<float>::pi * (float) k;
            constexpr int pieces = 12;
            for (int i = 0; i < pieces; ++i)
            {
                // Twelve tail pieces step back 8 degrees each but span 8.3, so neighbours overlap
                // by 0.3 degrees. Alpha falls linearly from 0.9 at the head to 0.075 at the last
                // piece.
                const float a1 = head - degrees (8.0f) * (float) i, a0 = a1 - degrees (8.3f);
                strokeArc (g, emblemCentre, 64.0f, a0, a1, 5.0f, accents[k].withAlpha (0.9f * (1.0f - (float) i / pieces)));
            }
            const auto p = polar (emblemCentre, 64.0f, head);
            g.setColour (accents[k].brighter (0.5f));
            g.fillEllipse (p.x - 4.5f, p.y - 4.5f, 9.0f, 9.0f);
        }
    });
}

// A single 512-square image: a 480 disc with a hairline rim, two 14-pixel accent arcs, and three
// centred lines of text.
juce::Image logo()
{
    juce::Image image (juce::Image::ARGB, 512, 512, true, juce::SoftwareImageType());
    Graphics g (image);
    const P c { 256.0f, 256.0f };
    g.setColour (colour::panel);
    g.fillEllipse (16, 16, 480, 480);
    g.setColour (colour::hairline);
    g.drawEllipse (16, 16, 480, 480, 4.0f);
    // The two arcs are mirror images, with 20 degrees between them around angle 0.
    strokeArc (g, c, 210.0f, degrees (-150.0f), degrees (-10.0f), 14.0f, colour::delay);
    strokeArc (g, c, 210.0f, degrees (10.0f), degrees (150.0f), 14.0f, colour::reverb);
    text (g, "K480", { 16, 150, 480, 130 }, 128.0f, colour::value, true, juce::Justification::centred, 0.02f);
    text (g, "QUILLMOOR", { 16, 282, 480, 50 }, 42.0f, colour::caption, true, juce::Justification::centred, 0.15f);
    text (g, "ORVANTA", { 16, 350, 480, 36 }, 26.0f, colour::caption.darker (0.4f), true, juce::Justification::centred, 0.3f);
    return image;
}

// Both frames show the fixed IN and OUT captions; only the pill between them changes, to HOLD
// (unlit) in frame 0 and PEAK (lit) in frame 1.
juce::Image readoutModeSwitch()
{
    // Only the top half is drawn: the numeric readout lies under the bottom half.
    return strip (270, 65, 2, [] (Graphics& g, int frame, R) {
        const float labelTop = 2.0f, labelHeight = 28.0f;
        text (g, "IN", { 0, labelTop, 78, labelHeight }, 16.0f, colour::caption, true, juce::Justification::centred, 0.1f);
        text (g, "OUT", { 180, labelTop, 78, labelHeight }, 16.0f, colour::caption, true, juce::Justification::centred, 0.1f);
        // The pill spans x 92 to 166, between the IN label (0 to 78) and the OUT label (180 to
        // 258).
        const R pill { 92, labelTop + 1, 74, labelHeight - 2 };
        textSwitch (g, pill, frame == 0 ? "HOLD" : "PEAK", frame == 1, sharedAccent, 15.0f);
    });
}
} // namespace

// Draws the part of an image that stays the same in every frame, into `area`. Ids not listed draw
// nothing.
void printStaticPart (juce::Graphics& g, int id, juce::Rectangle<float> area)
{
    // Frame sizes of the images that have a static part.
    struct Size
    {
        int id, w, h;
    };
    // Each size must match the frame size that inventory uses for the same id; id 19, for example,
    // is 251 × 238, as in ringStrip (251, 238, …).
    static const Size sizes[] = { { 47, 204, 205 }, { 48, 277, 260 }, { 49, 151, 151 }, { 19, 251, 238 }, { 32, 251, 238 }, { 34, 177, 168 }, { 57, 114, 240 }, { 58, 114, 240 }, { 59, 113, 240 }, { 60, 114, 240 }, { 61, 114, 239 }, { 62, 114, 239 }, { 63, 368, 391 } };
    const auto* size = std::find_if (std::begin (sizes), std::end (sizes), [id] (const Size& s) {
        return s.id == id;
    });
    if (size == std::end (sizes))
        return;

    // Saves the graphics state, so the scale and offset below end when this function returns.
    juce::Graphics::ScopedSaveState state (g);
    // Maps frame pixels onto the area, so the shared drawing code works in the strip's own
    // coordinates. An area of 102 × 102.5 for id 47 (204 × 205) gives a scale of 0.5.
    g.addTransform (juce::AffineTransform::scale (area.getWidth() / (float) size->w, area.getHeight() / (float) size->h).translated (area.getPosition()));

    switch (id)
    {
        case 47:
        case 48:
        case 49:
        {
            const auto& k = knobSpec (id);
            knobScale (g, k.centre, knobLookFor (k.outer, k.accent));
            break;
        }
        case 19: ringStatic (g, duckingRing); break;
        case 32: ringStatic (g, saturationRing); break;
        case 34: ringStatic (g, outputRing); break;
        case 63: emblemStatic (g); break;
        // The rest are the fader ids 57–62. The odd ids bulge left, as in their faderStrip calls.
        // The track is rebuilt from the same frame size, so its points and travel match the strip.
        default: faderStatic (g, FaderTrack ((float) size->w, (float) size->h, id == 57 || id == 59 || id == 61)); break;
    }
}

// Each entry gives the id, the width, the total height (frame height times frame count), the frame
// count and a factory. Ids are not contiguous. Entries that use the local faces below capture them
// by value.
std::vector<Resource> inventory()
{
    using I = juce::Image;
    // Zone faces in frame pixels. dotFace and tripFace have the same size at different x, and
    // ppLeft and ppRight overlap in x.
    const R dotFace { 26.0f, 20.0f, 25.0f, 50.0f }, tripFace { 39.0f, 20.0f, 25.0f, 50.0f };
    const R ppLeft { 20.0f, 20.0f, 48.0f, 50.0f }, ppRight { 41.0f, 20.0f, 48.0f, 50.0f };
    const R duckFace { 3.0f, 3.0f, 61.0f, 38.0f };

    return {
        { 0, 75, 154, 2, [] {
             return strip (75, 77, 2, [] (Graphics& g, int frame, R b) {
                 const auto face = b.reduced (8.0f, 7.0f);
                 switchFace (g, face, false, delayAccent, false, 8.0f);
                 const auto top = face.withHeight (face.getHeight() / 2), bottom = top.withY (top.getBottom());
                 text (g, "BPM", top.translated (0.0f, 2.0f), 17.0f, frame == 0 ? delayAccent : colour::hairline.brighter (0.3f));
                 text (g, "MS", bottom.translated (0.0f, -2.0f), 17.0f, frame == 1 ? delayAccent : colour::hairline.brighter (0.3f));
             });
         } },
        { 3, 2002, 1218, 1, [] {
             return background (false);
         } },
        { 5, 126, 76, 2, [] {
             return selector (126, 38, { "Vint.", "Mod." }, delayAccent);
         } },
        { 7, 2002, 1218, 1, [] {
             return background (true);
         } },
        { 8, 90, 180, 2, [] {
             return squareButton (90, 90, delayAccent, false, phaseIcon);
         } },
        { 9, 30, 52, 2, [] {
             return lampStrip (30, 26, reverbAccent, 7.0f);
         } },
        { 10, 30, 52, 2, [] {
             return lampStrip (30, 26, delayAccent, 7.0f);
         } },
        { 12, 89, 102, 2, [=] {
             return zoneButton (89, 51, duckFace, "DUCK", sharedAccent, 17.0f);
         } },
        { 13, 116, 3842, 113, [] {
             return miniFader (sharedAccent);
         } },
        { 15, 126, 266, 7, [] {
             return selector (126, 38, { "Linear", "Balanced", "Sin3dB", "Sin4.5dB", "Sin6dB", "SR3dB", "SR4.5dB" }, sharedAccent);
         } },
        { 16, 89, 102, 2, [=] {
             return zoneButton (89, 51, duckFace, "GATE", sharedAccent, 17.0f);
         } },
        { 17, 90, 180, 2, [=] {
             return zoneButton (90, 90, dotFace, "D", sharedAccent, 22.0f);
         } },
        { 18, 90, 180, 2, [=] {
             return zoneButton (90, 90, tripFace, "T", sharedAccent, 22.0f);
         } },
        { 19, 251, 35938, 151, [] {
             return ringStrip (251, 238, duckingRing);
         } },
        { 20, 90, 180, 2, [] {
             return squareButton (90, 90, sharedAccent, false, lockIcon);
         } },
        { 21, 116, 3842, 113, [] {
             return miniFader (delayAccent);
         } },
        { 22, 63, 76, 2, [] {
             // Same text in both frames; only the lit state tells on from off.
             return labelledSwitch (63, 38, "NOISE", "NOISE", delayAccent);
         } },
        { 23, 270, 130, 2, [] {
             return readoutModeSwitch();
         } },
        { 24, 64, 128, 2, [] {
             return powerButton();
         } },
        { 26, 90, 180, 2, [] {
             return squareButton (90, 90, sharedAccent, true, resetIcon);
         } },
        { 27, 109, 180, 2, [] {
             // The lamp is always drawn lit; on and off differ only in the face and in the colour
             // that squareButton passes in.
             return squareButton (109, 90, sharedAccent, false, [] (Graphics& g, R r, Colour c) {
                 lamp (g, r.getCentre(), 8.0f, c, true);
             });
         } },
        { 28, 89, 102, 2, [=] {
             return zoneButton (89, 51, duckFace, "KCUD", sharedAccent, 17.0f);
         } },
        { 29, 109, 180, 2, [=] {
             return zoneButton (109, 90, ppLeft, "L+R", delayAccent, 20.0f);
         } },
        { 30, 109, 180, 2, [=] {
             return zoneButton (109, 90, ppRight, "L|R", delayAccent, 20.0f);
         } },
        { 32, 251, 35938, 151, [] {
             return ringStrip (251, 238, saturationRing);
         } },
        { 34, 177, 25368, 151, [] {
             return ringStrip (177, 168, outputRing);
         } },
        { 36, 60, 76, 2, [] {
             return labelledSwitch (60, 38, "BYPASS", "BYPASS", colour::warning);
         } },
        { 37, 58, 76, 2, [] {
             // A circle with a slash, drawn inline in the colour for the switch's state.
             return iconSwitch (58, 38, sharedAccent, false, [] (Graphics& g, R r, Colour c) {
                 const auto cc = r.getCentre();
                 g.setColour (c);
                 g.drawEllipse (cc.x - 8, cc.y - 8, 16, 16, 2.5f);
                 g.drawLine (cc.x - 9, cc.y + 11, cc.x + 9, cc.y - 11, 2.5f);
             });
         } },
        { 38, 60, 76, 2, [] {
             return labelledSwitch (60, 38, "OS", "OS", sharedAccent);
         } },
        { 39, 77, 114, 3, [] {
             return threeStateSelector();
         } },
        { 40, 96, 76, 2, [] {
             return abSwitch();
         } },
        { 41, 64, 152, 4, [] {
             return abCopy();
         } },
        { 42, 46, 76, 2, [] {
             return iconSwitch (46, 38, sharedAccent, true, menuIcon);
         } },
        { 44, 95, 28, 1, [] {
             return monoBadge();
         } },
        { 45, 126, 76, 2, [] {
             return moduleOrder();
         } },
        { 46, 62, 76, 2, [] {
             return selector (62, 38, { "SER", "PAR" }, sharedAccent);
         } },
        { 47, 204, 33005, 161, [] {
             return knobStrip (47);
         } },
        { 48, 277, 41600, 160, [] {
             return knobStrip (48);
         } },
        { 49, 151, 22801, 151, [] {
             return knobStrip (49);
         } },
        { 50, 34, 4760, 140, [] {
             return knobStrip (50);
         } },
        { 52, 217, 672, 3, [] {
             return plateSelector();
         } },
        { 53, 87, 174, 2, [] {
             return lampStrip (87, 87, colour::warning, 24.0f);
         } },
        { 54, 512, 512, 1, [] {
             return logo();
         } },
        { 56, 50, 48, 2, [] {
             return windowSizeButton();
         } },
        { 57, 114, 26640, 111, [] {
             return faderStrip (114, 240, true, reverbAccent);
         } },
        { 58, 114, 26640, 111, [] {
             return faderStrip (114, 240, false, reverbAccent);
         } },
        { 59, 113, 26640, 111, [] {
             return faderStrip (113, 240, true, delayAccent);
         } },
        { 60, 114, 26640, 111, [] {
             return faderStrip (114, 240, false, delayAccent);
         } },
        { 61, 114, 26529, 111, [] {
             return faderStrip (114, 239, true, sharedAccent);
         } },
        { 62, 114, 26529, 111, [] {
             return faderStrip (114, 239, false, sharedAccent);
         } },
        { 63, 368, 78200, 200, [] {
             return animation();
         } },
        { 68, 109, 90, 1, [] {
             return tapPad (false);
         } },
        { 69, 109, 90, 1, [] {
             return tapPad (true);
         } },
        { 70, 92, 92, 1, [] {
             return lampImage (92, delayAccent, false, 28.0f);
         } },
        { 71, 92, 92, 1, [] {
             return lampImage (92, delayAccent, true, 28.0f);
         } },
        { 72, 22, 76, 2, [] {
             return arrowButton (true);
         } },
        { 73, 22, 76, 2, [] {
             return arrowButton (false);
         } },
    };
}
} // namespace images
