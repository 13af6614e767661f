#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"

namespace LAFs
{
/** Draws a knob from a filmstrip and gives it the panels' knob behaviour: a value box under the
    knob that fades in while the mouse is over it, a fine-adjustment drag, and two click-only
    variants (radio-button zones and click-to-step).

    The owner declares it before the slider it draws (the slider must go first), writes the size
    fields after every placement of the slider and raises needsBinding; the next paint binds the
    look-and-feel to the slider. */
class SliderLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Label::Listener,
                  public juce::KeyListener,
                  public juce::Slider::Listener
{
public:
    /** The panels choose types by number: the numbers and their images are fixed. An int
        underneath makes any number a value of the type, so an unknown one draws no image. */
    enum SliderTypes : int
    {
        blank0 = 0,
        smallSelector = 1,
        noiseAmountFader = 2,
        blank3 = 3,
        blank4 = 4,
        offsetKnob = 5, // drawn at half size, value box on top
        standardKnob = 6,
        delayHpfInputFader = 7,
        delayLpfOutputFader = 8,
        reverbHpfInputFader = 9,
        reverbLpfOutputFader = 10,
        duckingRatioFader = 11,
        duckingReleaseFader = 12,
        rhythmZones = 13,
        duckingModeZones = 14,
        pingPongZones = 15,
        regenKnob = 16,
        decayKnob = 17,
        plateSizeSelector = 18,
        mainOutFader = 19,
        mixTypeSelector = 20,
        bbdTypeSelector = 21
    };

    enum SliderModes
    {
        dragWithValueBox = 0, // the slider's own drag
        clickZones = 1,       // two or three zones acting as radio buttons (zone types only)
        clickToStep = 2       // left click steps forward, right click back, both wrapping
    };

    SliderLAF (SliderTypes type, SliderModes mode);
    ~SliderLAF() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float startAngle, float endAngle, juce::Slider&) override;

    void labelTextChanged (juce::Label*) override {}
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    /** 0 fades the value box in, 1 fades it out, 2 holds it before the fade out. */
    void timerCallback (int timerId) override;

    void sliderValueChanged (juce::Slider*) override;

    /** Hides a fading value box at once and stops its fades: its knob moved away from under the
        pointer, which the box would otherwise follow. */
    void hideValueBox();

    using juce::Component::keyPressed;
    /** Only refreshes the current modifier keys; the key goes on to other listeners. */
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    int sliderMode;
    int sliderType;
    bool labelEnabled = true;
    int stepCount;
    int frameCount;
    /** The main strip's frames, kept as runs of visible pixels and shared by every knob of the
        type; null until the strip is decoded (and for the types without one). */
    std::shared_ptr<const ImageStore::SparseFrames> frames;
    juce::Rectangle<float> drawArea;
    juce::Point<float> componentSize { 90.0f, 90.0f }; // width, height
    juce::Point<float> imageSize { 0.0f, 0.0f };       // width, height
    juce::Point<float> imageCentre { 0.0f, 0.0f };     // in the slider's coordinates
    bool needsBinding = true;
    /** The value box, owned by the slider; cleared by itself when the slider drops it. */
    juce::Component::SafePointer<juce::Label> textBox;
    /** Cleared by itself if the slider goes away first. */
    juce::Component::SafePointer<juce::Slider> boundSlider;
    juce::Font font { 17.0f, juce::Font::plain };
    /** Nonzero: the value is drawn in yellow on the knob and the value box only shows for typing. */
    int drawValueText = 0;
    std::array<juce::Array<juce::Image>, 3> zoneFrames; // off and on frame of zones 1 to 3
    std::array<int, 3> zoneStates { -1, -1, -1 };       // 1 on, 0 off, -1 not yet learned
    /** Nonzero: the value box fades in on value changes instead of on hover. */
    int showLabelOnChange = 0;

    static constexpr int fadeInTimerId = 0;
    static constexpr int fadeOutTimerId = 1;
    static constexpr int holdTimerId = 2;

private:
    void bindTo (juce::Slider& slider);
    void updateDrawArea();
    int zoneCount() const;
    juce::Rectangle<float> zoneArea (int zone) const;
    void drawFrame (juce::Graphics& g, int index) const;
    void drawZones (juce::Graphics& g, int value) const;
    void drawValue (juce::Graphics& g, int width, int height, const juce::Slider& slider);
    void learnZoneStates (int value);
    void stepValue (const juce::MouseEvent& e);
    void pressZone (juce::Point<int> p);
    void toggleZone (int zone, int value);
    void fadeIn();

    float placement = 1.0f;
    ImageStore::Requests stripRequests;
    // The frame last drawn, rebuilt from the strip when the value moves to another.
    mutable juce::Image shownFrame;
    mutable int shownFrameIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
};
} // namespace LAFs
