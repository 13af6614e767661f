#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ButtonLAF.h"
#include "controls/MComboBox.h"
#include "controls/MSlider.h"
#include "controls/SliderLAF.h"
#include "resources/PanelLayout.h"

#include <functional>

/** Helpers shared by the main panel and the module panels: the reference-frame arithmetic, the
    look-and-feel sizing after a placement, opacity changes and the label fade-in. */
namespace PanelSupport
{
/** Maps rectangles of a reference frame onto a component of the current size: each coordinate
    is multiplied by the current size, then divided by the reference size, in single precision,
    and truncated toward zero. */
struct ReferenceFrame
{
    float referenceWidth, referenceHeight;
    int width, height;

    int x (float v) const { return (int) (v * (float) width / referenceWidth); }
    int y (float v) const { return (int) (v * (float) height / referenceHeight); }

    juce::Rectangle<int> rect (float rx, float ry, float rw, float rh) const
    {
        return { x (rx), y (ry), x (rw), y (rh) };
    }

    juce::Rectangle<int> rect (const layout::Box& b) const { return rect (b.x, b.y, b.w, b.h); }

    /** The same mapping without truncation, for areas that are drawn rather than placed. */
    juce::Rectangle<float> rectF (float rx, float ry, float rw, float rh) const
    {
        return { rx * (float) width / referenceWidth, ry * (float) height / referenceHeight,
                 rw * (float) width / referenceWidth, rh * (float) height / referenceHeight };
    }

    juce::Rectangle<float> rectF (const layout::Box& b) const { return rectF (b.x, b.y, b.w, b.h); }
};

/** A module panel's frame: the layout table's panel units onto the panel's current size. */
inline ReferenceFrame panelFrame (const juce::Component& panel)
{
    return { layout::panelWidth, layout::panelHeight, panel.getWidth(), panel.getHeight() };
}

/** The window's frame: the layout table's background pixels onto the editor's current size.
    They are twice the 1001 x 609 reference units over twice the reference size, which maps
    every coordinate to the same pixel as the reference units would. */
inline ReferenceFrame windowFrame (const juce::Component& editor)
{
    return { layout::windowWidth, layout::windowHeight, editor.getWidth(), editor.getHeight() };
}

/** Tells a filmstrip look-and-feel the size of the control it draws, so that the frame fills
    the control, and has it bind again on its next paint. */
template <typename LookAndFeelType>
void fitLookAndFeel (LookAndFeelType& laf, const juce::Component& control)
{
    const auto w = (float) control.getWidth();
    const auto h = (float) control.getHeight();
    laf.componentSize = { w, h };
    laf.imageSize = { w, h };
    laf.imageCentre = { w / 2.0f, h / 2.0f };
    laf.needsBinding = true;
}

/** Pixels of mouse travel for a knob's whole range, by its look-and-feel type; 0 keeps the
    framework's default. */
int dragSensitivityFor (int sliderType, int knobWidth, int knobHeight);

/** Sizes a knob's look-and-feel after a placement and sets its drag extent by type. */
template <typename LookAndFeelType>
void fitKnob (LookAndFeelType& laf, juce::Slider& knob)
{
    fitLookAndFeel (laf, knob);

    if (laf.sliderType == LAFs::SliderLAF::blank3)
        laf.labelEnabled = false;
    else if (laf.sliderType == LAFs::SliderLAF::blank4)
        laf.showLabelOnChange = 1;

    if (const int pixels = dragSensitivityFor (laf.sliderType, knob.getWidth(), knob.getHeight()); pixels > 0)
        knob.setMouseDragSensitivity (pixels);
}

/** Places a switch by a reference rectangle and sizes its look-and-feel. */
void placeSwitch (const ReferenceFrame& frame, juce::Button& button, LAFs::ButtonLAF& laf, const layout::Box& box);

/** Places a knob by a reference rectangle, sizes its look-and-feel and sets its drag extent. */
void placeKnob (const ReferenceFrame& frame, juce::Slider& knob, LAFs::SliderLAF& laf, const layout::Box& box);

/** Places a list box by its header row, tall enough for the header and every item. */
void placeList (const ReferenceFrame& frame, MComboBox& list, const layout::Box& header);

/** The power mask of a module panel: below the power switch, down to the panel's foot. */
juce::Rectangle<int> moduleMaskBounds (int width, int height);

/** Places the mask and the controls both module panels have, by the panel's own rectangles. */
template <typename ModulePanel>
void placeModuleControls (ModulePanel& panel, const layout::ModuleControls& at)
{
    const auto frame = panelFrame (panel);

    panel.moduleMask.setBounds (moduleMaskBounds (panel.getWidth(), panel.getHeight()));
    placeSwitch (frame, panel.powerButton, panel.powerLAF, at.power);
    placeSwitch (frame, panel.lockToDawButton, panel.lockToDawLAF, at.lockToDaw);
    placeList (frame, panel.timeSignBox, at.division);
    placeKnob (frame, panel.rythmSlider, panel.rythmLAF, at.rhythm);
    panel.tapPad.setBounds (frame.rect (at.tapPad));
    placeKnob (frame, panel.satSlider, panel.satLAF, at.saturation);
    panel.satMeter.setBounds (frame.rect (at.saturationMeter));
    placeKnob (frame, panel.hpfSlider, panel.hpfLAF, at.hpf);
    placeKnob (frame, panel.bwSlider, panel.bwLAF, at.bandwidth);
    placeKnob (frame, panel.lpfSlider, panel.lpfLAF, at.lpf);
    placeKnob (frame, panel.inputSlider, panel.inputLAF, at.input);
    placeKnob (frame, panel.mixSlider, panel.mixLAF, at.mix);
    placeKnob (frame, panel.outputSlider, panel.outputLAF, at.output);
}

/** Component opacity is kept as an 8-bit level: true when alpha would change that level. */
bool alphaDiffers (const juce::Component& c, float alpha);

/** Sets the opacity only when the stored level changes; returns whether it did. */
bool setAlphaIfChanged (juce::Component& c, float alpha);

/** Shows a fading label: stops a running fade-out and fades in again. */
template <typename LabelType>
void fadeIn (LabelType& label)
{
    label.stopTimer (1);
    label.startTimer (0, 25);
}

/** The keyboard and pointer state the panels act on. Tests replace the functions. */
struct PointerState
{
    std::function<juce::ModifierKeys()> modifiers = [] {
        return juce::ModifierKeys::currentModifiers;
    };
    std::function<bool (const juce::Component&)> isOverOrDragging = [] (const juce::Component& c) {
        return c.isMouseOverOrDragging();
    };
};

/** A position of a mouse event in the panel's coordinates, rounded; for a release, where the
    press happened. */
juce::Point<int> mouseDownPositionIn (juce::Component& panel, const juce::MouseEvent& e);

/** Channels of the processor's main input bus, 0 when it has none. */
int mainInputChannels (const juce::AudioProcessor& processor);

//==============================================================================
/** Hit shapes of the knobs and switches: a circle with the value box below it, ... */
void circleHit (MSlider& knob, float centreX, float centreY, float radius);
/** ... the curved track of a fader (side 1 bulges left, 0 right), ... */
void trackHit (MSlider& knob, float side);
/** ... and the central band of a click-zone knob. */
void zoneHit (MSlider& knob);
/** The central 70 % of a switch or pad: a relative rectangle { x, y, width, height }. */
void centralHit (float (&relativeRect)[4]);

//==============================================================================
/** Fills a note-division box with its seven items, the default division marked in orange, and
    makes the panel its only listener. */
void fillTimeSignBox (MComboBox& box, MComboBox::Listener& listener);

/** Writes the dotted or triplet suffix of a rythm value onto every item and selects the current
    division again, which refreshes the header. */
void showRythmSuffix (MComboBox& box, double rythm, int division);

/** The Shift rule of the time labels: Shift held with the last pointer position inside the box's
    full area (its list included) or with the pointer on the rythm knob. */
bool shiftShowsTimeLabel (const PointerState& pointer, const MComboBox& box, juce::Point<int> lastPointer,
                          const juce::Component& rythmKnob);
} // namespace PanelSupport
