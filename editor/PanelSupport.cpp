/*
 * Holds the plain functions behind the panel helpers: mapping layout boxes onto components through
 * a ReferenceFrame, drag extents by knob type, the mask rectangle, 8-bit opacity checks, and hit
 * shapes written into MSlider fields. It also fills the note-division box and adds its dotted and
 * triplet suffixes. None of the functions keep state; each reads or writes only the objects passed
 * in.
 */
#include "PanelSupport.h"

#include "state/Globals.h"

namespace PanelSupport
{
int dragSensitivityFor (int sliderType, int knobWidth, int knobHeight)
{
    using LAFs::SliderLAF;

    // Extents scale with the knob's own size. A standard knob 100 px high gets 130 px for its full
    // range, an offset knob 200 px, a fader 80 px, and a plate-size selector 120 px wide gets 60
    // px. Any other type returns 0, which fitKnob leaves unset.
    switch (sliderType)
    {
        case SliderLAF::offsetKnob: return (int) ((float) knobHeight * 2.0f);
        case SliderLAF::standardKnob:
        case SliderLAF::regenKnob:
        case SliderLAF::decayKnob: return (int) ((float) knobHeight * 1.3f);
        case SliderLAF::delayHpfInputFader:
        case SliderLAF::delayLpfOutputFader:
        case SliderLAF::reverbHpfInputFader:
        case SliderLAF::reverbLpfOutputFader:
        case SliderLAF::duckingRatioFader:
        case SliderLAF::duckingReleaseFader: return (int) ((float) knobHeight * 0.8f);
        case SliderLAF::plateSizeSelector: return (int) ((float) knobWidth * 0.5f);
        default: return 0;
    }
}

void placeSwitch (const ReferenceFrame& frame, juce::Button& button, LAFs::ButtonLAF& laf, const layout::Box& box)
{
    button.setBounds (frame.rect (box));
    fitLookAndFeel (laf, button);
}

void placeKnob (const ReferenceFrame& frame, juce::Slider& knob, LAFs::SliderLAF& laf, const layout::Box& box)
{
    knob.setBounds (frame.rect (box));
    fitKnob (laf, knob);
}

void placeList (const ReferenceFrame& frame, MComboBox& list, const layout::Box& header)
{
    // The height covers the header row plus one row per item: with seven items and a header 20
    // units high it is 160 units.
    list.setBounds (frame.rect (header.x, header.y, header.w, header.h * (float) (list.items.size() + 1)));
}

juce::Rectangle<int> moduleMaskBounds (int width, int height)
{
    // Fractions of the panel: for 1000 x 600 the mask sits at 20, 57 with size 963 x 535, each
    // value truncated.
    return { (int) (0.02f * (float) width), (int) (0.095f * (float) height),
             (int) (0.963f * (float) width), (int) (0.892 * (double) height) };
}

bool alphaDiffers (const juce::Component& c, float alpha)
{
    // Both sides are rounded to 0..255 steps, so 0.5 and 0.501 give the same level 128 and count
    // as equal.
    return juce::roundToInt (c.getAlpha() * 255.0f) != juce::roundToInt (alpha * 255.0f);
}

bool setAlphaIfChanged (juce::Component& c, float alpha)
{
    if (! alphaDiffers (c, alpha))
        return false;

    c.setAlpha (alpha);
    return true;
}

juce::Point<int> mouseDownPositionIn (juce::Component& panel, const juce::MouseEvent& e)
{
    return e.getEventRelativeTo (&panel).mouseDownPosition.roundToInt();
}

int mainInputChannels (const juce::AudioProcessor& processor)
{
    return processor.getBusCount (true) > 0 ? processor.getChannelCountOfBus (true, 0) : 0;
}
void circleHit (MSlider& knob, float centreX, float centreY, float radius)
{
    knob.hitShape = MSlider::circleWithBox;
    knob.circleCentreScale[0] = centreX;
    knob.circleCentreScale[1] = centreY;
    knob.radiusScale = radius;
}

void trackHit (MSlider& knob, float side)
{
    knob.hitShape = MSlider::curveWithBox;
    knob.curveSide = side;
    knob.strokeScale = 0.55f;
}

void zoneHit (MSlider& knob)
{
    knob.hitShape = MSlider::relativeRect;
    const float band[] = { 0.1f, 0.15f, 0.8f, 0.7f };
    std::copy (std::begin (band), std::end (band), knob.relRect);
}

void centralHit (float (&relativeRect)[4])
{
    const float central[] = { 0.15f, 0.15f, 0.7f, 0.7f };
    std::copy (std::begin (central), std::end (central), relativeRect);
}

void fillTimeSignBox (MComboBox& box, MComboBox::Listener& listener)
{
    for (int i = 0; i < Globals::TimeSigns.size(); ++i)
    {
        box.addItem (Globals::TimeSigns[i], i + 1);

        if (i == 2) // "1/4", the default division
        {
            box.items[i]->setColour (juce::TextButton::textColourOnId, juce::Colours::orange);
            box.items[i]->setColour (juce::TextButton::textColourOffId, juce::Colours::orange);
        }
    }

    box.addListener (&listener);
    box.onChange = [] {
    };
}

void showRythmSuffix (MComboBox& box, double rythm, int division)
{
    // A rythm of exactly 1 marks dotted and 2 triplet; anything else adds nothing, so for 1 the
    // item "1/4" reads "1/4 D".
    const juce::String suffix = rythm == 1.0 ? " D" : (rythm == 2.0 ? " T" : "");

    // Bounded by the shorter of items and names, so neither list is read past its end.
    for (int i = 0; i < juce::jmin (box.items.size(), Globals::TimeSigns.size()); ++i)
        box.items[i]->setButtonText (Globals::TimeSigns[i] + suffix);

    // A division outside the items leaves the selection as it was; the reselection sends no
    // notification, so the listener is not called back.
    if (juce::isPositiveAndBelow (division, box.items.size()))
        box.setSelectedItemIndex (division, juce::dontSendNotification);
}

bool shiftShowsTimeLabel (const PointerState& pointer, const MComboBox& box, juce::Point<int> lastPointer,
                          const juce::Component& rythmKnob)
{
    return pointer.modifiers().isShiftDown()
        && (box.getBounds().contains (lastPointer) || pointer.isOverOrDragging (rythmKnob));
}
} // namespace PanelSupport
