/*
 * Implements the shared drawing primitives: two typefaces loaded once, text measured and drawn
 * under one lock, knobs, switches and lamps built from arcs, ellipses and gradients, and frame
 * strips stacked top to bottom. The faces and textLock are the only shared state; every text call
 * builds its font from those faces while holding the lock. Knob drawing is split so that knobScale
 * can be printed on backgrounds while knob draws the moving parts from the same KnobLook geometry,
 * which knobLookFor derives from one outer radius.
 */
#include "Art.h"

#include <mutex>

namespace art
{
namespace
{
// Set by loadFonts and read through font while textLock is held by textWidth or text.
juce::Typeface::Ptr regularFace, boldFace;
// Held for the whole of each textWidth and text call, so measuring and drawing never overlap
// across threads.
std::mutex textLock;

// Gives null when the file cannot be read or is empty, so loadFonts reports failure instead of
// handing zero bytes to the framework.
juce::Typeface::Ptr loadFace (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return {};
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Touches the shared faces, so callers hold textLock first, as textWidth and text do.
juce::Font font (float height, bool bold)
{
    return juce::Font (bold ? boldFace : regularFace).withHeight (height);
}
} // namespace

// Each call replaces both faces; the result is false if either failed, even though the other is
// kept.
bool loadFonts (const juce::File& fontFolder)
{
    regularFace = loadFace (fontFolder.getChildFile ("DejaVuSans.ttf"));
    boldFace = loadFace (fontFolder.getChildFile ("DejaVuSans-Bold.ttf"));
    return regularFace != nullptr && boldFace != nullptr;
}

float textWidth (const juce::String& s, float height, bool bold)
{
    const std::lock_guard<std::mutex> guard (textLock);
    return font (height, bold).getStringWidthFloat (s);
}

// The width is measured after the kerning is set, so letter spacing counts toward fitting. A text
// 240 wide in a 200 wide box needs a scale of about 0.83, above the 0.78 floor, so it is only
// squeezed, not shrunk.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, float height, juce::Colour c,
           bool bold, juce::Justification j, float kerning)
{
    const std::lock_guard<std::mutex> guard (textLock);
    auto f = font (height, bold);
    f.setExtraKerningFactor (kerning);
    g.setFont (f);
    g.setColour (c);

    // Too wide a text is narrowed a little before it gets smaller.
    if (f.getStringWidthFloat (s) > r.getWidth())
        g.drawFittedText (s, r.toNearestInt(), j, 1, 0.78f);
    else
        g.drawText (s, r, j, false);
}

// The box is a fixed 400 wide centred on cx and 1.25 times the text height tall, so a height of 20
// gives a 25 tall box.
void caption (juce::Graphics& g, const juce::String& s, float cx, float top, float height, juce::Colour c)
{
    const float width = 400.0f;
    text (g, s.toUpperCase(), { cx - width / 2, top, width, height * 1.25f }, height, c, true,
          juce::Justification::centred, 0.08f);
}

juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

// An empty or reversed range draws nothing; the rounded caps reach half the thickness past each
// end angle.
void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float thickness,
                juce::Colour colourToUse)
{
    if (to <= from)
        return;
    juce::Path p;
    p.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.setColour (colourToUse);
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Widest and faintest goes first: for size 6 the strokes are 12, 8 and 4 wide with alpha about
// 0.09, 0.12 and 0.18, each brighter one laid over the last.
void glow (juce::Graphics& g, const juce::Path& shape, juce::Colour accent, float size)
{
    for (int i = 3; i >= 1; --i)
    {
        g.setColour (accent.withAlpha (0.35f / (float) (i + 1)));
        g.strokePath (shape, juce::PathStrokeType (size * (float) i / 1.5f));
    }
}

void knobBody (juce::Graphics& g, juce::Point<float> c, float r)
{
    // The rim is at least 1 px; r = 50 gives 1.75, and it is drawn inset by half its width so its
    // outer edge stays on r.
    const float rim = juce::jmax (1.0f, r * 0.035f);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow runs from the body's top to 0.12 r below its bottom, so it only shows underneath.
    g.fillEllipse (c.x - r * 1.04f, c.y - r * 1.0f, r * 2.08f, r * 2.12f);

    g.setGradientFill (juce::ColourGradient (colour::bodyTop, c.x, c.y - r, colour::bodyBottom, c.x, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, r * 2, r * 2);

    // A faint sheen on the upper half keeps the body from reading as a flat disc.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), c.x, c.y - r,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y, false));
    g.fillEllipse (c.x - r * 0.86f, c.y - r * 0.95f, r * 1.72f, r * 1.2f);

    g.setColour (colour::hairline);
    g.drawEllipse (c.x - r + rim / 2, c.y - r + rim / 2, r * 2 - rim, r * 2 - rim, rim);
}

// For an outer radius of 100: thickness 8.5, track radius 100 - 4.25 - 6 = 89.75, body radius 68,
// leaving a ring between body and track for the scale.
KnobLook knobLookFor (float outer, juce::Colour accent)
{
    KnobLook k;
    k.trackThickness = juce::jmax (2.0f, outer * 0.085f);
    k.trackRadius = outer - k.trackThickness * 0.5f - outer * 0.06f;
    k.bodyRadius = outer * 0.68f;
    k.accent = accent;
    return k;
}

void knobScale (juce::Graphics& g, juce::Point<float> c, const KnobLook& k)
{
    // With the 100 example the track's inner edge is 85.5, so the marks run from 68 + 0.35 * 17.5
    // ≈ 74.1 out to 85.5 - 0.12 * 21.75 ≈ 82.9, clear of both.
    const float inner = k.bodyRadius + (k.trackRadius - k.trackThickness / 2 - k.bodyRadius) * 0.35f;
    const float outer = k.trackRadius - k.trackThickness / 2 - (k.trackRadius - k.bodyRadius) * 0.12f;
    g.setColour (colour::hairline.brighter (0.25f));
    // i runs 0 to 10, so eleven marks; over the default 300 degree sweep they fall 30 degrees
    // apart.
    for (int i = 0; i <= 10; ++i)
    {
        const float a = k.startAngle + (k.endAngle - k.startAngle) * (float) i / 10.0f;
        g.drawLine ({ polar (c, inner, a), polar (c, outer, a) }, juce::jmax (1.0f, k.trackThickness * 0.28f));
    }
}

void knob (juce::Graphics& g, juce::Point<float> c, const KnobLook& k, float value)
{
    value = juce::jlimit (0.0f, 1.0f, value);
    // With the default angles a value of 0.5 points straight up.
    const float angle = k.startAngle + (k.endAngle - k.startAngle) * value;

    // Order matters: the grey track, the accent arc over it, then the body and finally the pointer
    // on top.
    strokeArc (g, c, k.trackRadius, k.startAngle, k.endAngle, k.trackThickness, colour::hairline);
    if (value > 0.0f)
        strokeArc (g, c, k.trackRadius, k.startAngle, angle, k.trackThickness, k.accent);

    knobBody (g, c, k.bodyRadius);

    g.setColour (colour::value);
    g.drawLine ({ polar (c, k.bodyRadius * 0.4f, angle), polar (c, k.bodyRadius * 0.85f, angle) },
                juce::jmax (1.5f, k.bodyRadius * 0.1f));
}

juce::Colour switchTextColour (bool on, juce::Colour accent)
{
    if (! on)
        return colour::caption;
    // A bright accent gets the dark window colour as text so the label stays readable on the fill.
    return accent.getPerceivedBrightness() > 0.55f ? colour::window : colour::value;
}

void switchFace (juce::Graphics& g, juce::Rectangle<float> r, bool on, juce::Colour accent, bool pressed, float corner)
{
    juce::Path shape;
    shape.addRoundedRectangle (r, corner);

    if (on)
    {
        // The halo goes down first so the face covers its inner half.
        glow (g, shape, accent, juce::jmin (6.0f, r.getHeight() * 0.12f));
        auto fill = accent.withMultipliedAlpha (0.7f).overlaidWith (juce::Colours::transparentBlack);
        // The inset is painted under the translucent accent so the result does not depend on what
        // lies beneath the switch.
        g.setColour (colour::inset);
        g.fillPath (shape);
        g.setColour (pressed ? fill.darker (0.3f) : fill);
        g.fillPath (shape);
    }
    else
    {
        g.setColour (pressed ? colour::inset.darker (0.3f) : colour::inset);
        g.fillPath (shape);
        g.setColour (colour::hairline);
        g.strokePath (shape, juce::PathStrokeType (1.5f));
    }
}

void textSwitch (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool on, juce::Colour accent,
                 float textHeight, bool pressed)
{
    // The corner is 20 percent of the height up to 6, so a 24 tall switch gets 4.8.
    switchFace (g, r, on, accent, pressed, juce::jmin (6.0f, r.getHeight() * 0.2f));
    text (g, label, r.translated (0.0f, pressed ? 1.0f : 0.0f), textHeight, switchTextColour (on, accent));
}

void lamp (juce::Graphics& g, juce::Point<float> c, float r, juce::Colour col, bool lit)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (c.x - r * 1.12f, c.y - r * 1.1f, r * 2.24f, r * 2.3f);
    g.setColour (colour::hairline);
    g.fillEllipse (c.x - r * 1.08f, c.y - r * 1.08f, r * 2.16f, r * 2.16f);

    if (lit)
    {
        // The lit halo is a radial fade reaching 1.9 r, wider than the lens and its ring.
        g.setGradientFill (juce::ColourGradient (col.withAlpha (0.45f), c.x, c.y, col.withAlpha (0.0f), c.x + r * 1.9f, c.y, true));
        g.fillEllipse (c.x - r * 1.9f, c.y - r * 1.9f, r * 3.8f, r * 3.8f);
        g.setGradientFill (juce::ColourGradient (col.brighter (0.9f), c.x - r * 0.25f, c.y - r * 0.3f, col, c.x + r, c.y + r, true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (col.darker (2.2f).withSaturation (0.5f), c.x - r * 0.25f, c.y - r * 0.3f,
                                                 juce::Colour (0xff101215), c.x + r, c.y + r, true));
    }
    // Fills the lens with whichever gradient the branch above chose.
    g.fillEllipse (c.x - r, c.y - r, r * 2, r * 2);

    // A highlight on the upper part of the lens, stronger when lit.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.55f : 0.18f), c.x, c.y - r,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y, false));
    g.fillEllipse (c.x - r * 0.6f, c.y - r * 0.85f, r * 1.2f, r * 0.8f);
}

juce::Image strip (int fw, int fh, int frames,
                   const std::function<void (juce::Graphics&, int, juce::Rectangle<float>)>& draw)
{
    // Cleared to transparent, frames fh apart: frame 3 of 64 tall frames starts at y 192.
    juce::Image image (juce::Image::ARGB, fw, fh * frames, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        // The saved state undoes this frame's origin and clip before the next one, so draw works
        // in local 0..fw, 0..fh and cannot spill into a neighbour.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 0, i * fh });
        g.reduceClipRegion (0, 0, fw, fh);
        draw (g, i, { 0.0f, 0.0f, (float) fw, (float) fh });
    }
    return image;
}
} // namespace art
