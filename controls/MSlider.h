/*
 * Declares a slider whose hitTest accepts a point according to hitShape: the whole bounds, a
 * rectangle given as fractions of the size, a circle plus a box, or a stroked curve plus a box.
 * The shape fields are read at every test, so a change takes effect with the next mouse event and
 * follows any resize.
 */
#pragma once

#include "controls/RelativeHit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

// A knob that takes clicks only inside the visible shape of its image, so clicks in the
// transparent corners reach what lies below. Owners set the shape fields right after adding it.
class MSlider : public juce::Slider
{
public:
    enum HitShapes
    {
        wholeBounds = 0,
        relativeRect = 1,
        circleWithBox = 2,
        curveWithBox = 4
    };

    MSlider() = default;
    ~MSlider() override = default;

    bool hitTest (int x, int y) override
    {
        const auto fx = (float) x, fy = (float) y;
        const auto w = (float) getWidth(), h = (float) getHeight();

        switch (hitShape)
        {
            case relativeRect:
                return isInRelativeRect (relRect, fx, fy, w, h);

            case circleWithBox:
            {
                // A scale of 1 puts the centre in the middle: at w = 100, a scale of 1.2 puts cx
                // at 60.
                const auto cx = w * 0.5f * circleCentreScale[0];
                const auto cy = h * 0.5f * circleCentreScale[1];
                // The radius uses integer halves of the size: a 101 x 80 slider gives 40 times
                // radiusScale.
                const auto radius = (float) std::min (getWidth() / 2, getHeight() / 2) * radiusScale;
                const auto dx = (double) fx - (double) cx;
                const auto dy = (double) fy - (double) cy;

                // Points exactly on the circle count as inside.
                return dx * dx + dy * dy <= (double) radius * (double) radius
                    || isInRelativeRect (boxRel, fx, fy, w, h);
            }

            case curveWithBox:
            {
                // Built afresh at every test: the shape follows the size without bookkeeping.
                juce::Path curve;

                if (curveSide != 0.0f)
                {
                    curve.startNewSubPath (0.82f * w, 0.0f);
                    curve.cubicTo (0.17f * w, 0.2f * h, 0.17f * w, 0.6f * h, 0.82f * w, 0.8f * h);
                }
                else
                {
                    curve.startNewSubPath (0.18f * w, 0.0f);
                    curve.cubicTo (0.83f * w, 0.2f * h, 0.83f * w, 0.6f * h, 0.18f * w, 0.8f * h);
                }

                juce::Path outline;
                // The stroke width is a fraction of the width: 0.1 at 200 px wide gives 20 px.
                juce::PathStrokeType (strokeScale * w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                    .createStrokedPath (outline, curve);

                // The 1.0 tolerance sets how finely the curve is flattened for the test.
                return outline.contains (fx, fy, 1.0f) || isInRelativeRect (boxRel, fx, fy, w, h);
            }

            default:
                // Any other value, including 3, accepts the whole bounds.
                return true;
        }
    }

    void paint (juce::Graphics& g) override { juce::Slider::paint (g); }

    float circleCentreScale[2] { 1.0f, 1.0f };
    float radiusScale = 1.0f;
    float curveSide = 0.0f; // 0: bulges right; anything else: bulges left
    float strokeScale = 0.0f;
    int hitShape = wholeBounds;
    float relRect[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    // The default box spans the middle 80% of the width and the lowest fifth of the height.
    float boxRel[4] { 0.1f, 0.8f, 0.8f, 0.2f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSlider)
};
