#pragma once

// Palette, type and the drawing primitives shared by every image, so that knobs, switches,
// meters and the backgrounds share one look.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace art
{
namespace colour
{
const juce::Colour window { 0xff16181c };
const juce::Colour panel { 0xff1f2228 };
const juce::Colour inset { 0xff262a31 };
const juce::Colour hairline { 0xff3a404a };
const juce::Colour caption { 0xffb9c0ca };
const juce::Colour value { 0xffe8ebef };
const juce::Colour delay { 0xffe8a33d };
const juce::Colour reverb { 0xff3db8c8 };
const juce::Colour output { 0xffc9ced6 };
const juce::Colour warning { 0xffe5484d };
const juce::Colour bodyTop { 0xff30353d };
const juce::Colour bodyBottom { 0xff1b1e23 };
} // namespace colour

/** Loads the vendored DejaVu faces; every text of every image uses them, never a system font. */
bool loadFonts (const juce::File& fontFolder);

// The images are drawn on several threads, but the framework's typefaces and glyph cache are
// not safe to use from two at once: the functions below are the only ways to measure or draw
// text, and each holds one lock while it does.

/** The width of s on one line, without extra kerning. */
float textWidth (const juce::String& s, float height, bool bold = true);

/** Text fitted into r on one line, letter-spaced by kerning (a fraction of the height). */
void text (juce::Graphics&, const juce::String&, juce::Rectangle<float> r, float height, juce::Colour,
           bool bold = true, juce::Justification = juce::Justification::centred, float kerning = 0.0f);

/** An uppercase, letter-spaced caption centred on (cx, top .. top + height). */
void caption (juce::Graphics&, const juce::String&, float cx, float top, float height = 20.0f,
              juce::Colour = colour::caption);

/** Angles in radians, clockwise from 12 o'clock, as juce::Path arcs take them. */
constexpr float degrees (float d) { return d * juce::MathConstants<float>::pi / 180.0f; }
juce::Point<float> polar (juce::Point<float> centre, float radius, float angleRadians);

void strokeArc (juce::Graphics&, juce::Point<float> centre, float radius, float from, float to,
                float thickness, juce::Colour);

/** A soft halo around a shape: a few widening strokes of falling alpha. */
void glow (juce::Graphics&, const juce::Path& shape, juce::Colour accent, float size = 6.0f);

/** The round body of a knob, shaded top to bottom, with its rim. */
void knobBody (juce::Graphics&, juce::Point<float> centre, float radius);

struct KnobLook
{
    float startAngle = degrees (-150.0f);
    float endAngle = degrees (150.0f);
    float trackRadius = 0.0f;
    float trackThickness = 0.0f;
    float bodyRadius = 0.0f;
    juce::Colour accent = colour::output;
};

/** Track, value arc from the start angle, body and pointer, for a value 0 .. 1. */
void knob (juce::Graphics&, juce::Point<float> centre, const KnobLook&, float value);

/** The eleven scale marks between a knob's track and its body. They never change, so the
    backgrounds print them and the knob strips leave that ring clear. */
void knobScale (juce::Graphics&, juce::Point<float> centre, const KnobLook&);
KnobLook knobLookFor (float outerRadius, juce::Colour accent);

/** A rounded switch face: off is the inset with a hairline border, on is filled with the
    accent and haloed. Pressed darkens one step and moves the content 1 px down. */
void switchFace (juce::Graphics&, juce::Rectangle<float> r, bool on, juce::Colour accent,
                 bool pressed = false, float corner = 6.0f);
juce::Colour switchTextColour (bool on, juce::Colour accent);

/** A two-state switch that carries its own text. */
void textSwitch (juce::Graphics&, juce::Rectangle<float> r, const juce::String& label, bool on,
                 juce::Colour accent, float textHeight, bool pressed = false);

/** A round lamp lens, dark when off, glowing in the colour when lit. */
void lamp (juce::Graphics&, juce::Point<float> centre, float radius, juce::Colour, bool lit);

/** Draws frames top to bottom into one strip image. */
juce::Image strip (int frameWidth, int frameHeight, int frames,
                   const std::function<void (juce::Graphics&, int frame, juce::Rectangle<float> bounds)>& draw);
} // namespace art
