#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"

namespace LAFs
{
/** Draws a toggle button from a two-frame filmstrip (off on top, on below), or as a rounded text
    button for the text type. It also listens to its button's mouse, so that an auto-reset
    instance can switch its button off again shortly after release.

    The owner declares it before the button it draws (the button must go first), writes the
    size fields after every placement of the button and raises needsBinding; the next paint
    binds the look-and-feel to the button. */
class ButtonLAF : public juce::Component,
                  public juce::LookAndFeel_V4,
                  public juce::MultiTimer,
                  public juce::Button::Listener
{
public:
    /** The panels choose types by number: the numbers and their images are fixed. Types without
        an image draw nothing and leave an invisible but clickable button. An int underneath
        makes any number a value of the type, so an unknown one is such a type too. */
    enum ButtonTypes : int
    {
        blank0 = 0,
        blank1 = 1,
        blank2 = 2,
        bypass = 3,
        polarityFlip = 4,
        oversampling = 5,
        blank6 = 6,
        abSwitch = 7,
        abCopy = 8, // four frames: off and on of side A, then of side B
        menu = 9,
        blank10 = 10,
        blank11 = 11,
        blank12 = 12,
        blank13 = 13,
        previousPreset = 14,
        nextPreset = 15,
        windowSize = 16,
        readoutMode = 17,
        moduleOrder = 18,
        spare19 = 19,
        spare20 = 20,
        lockToDaw = 21,
        spare22 = 22,
        processingType = 23,
        reset = 24,
        modulePower = 25,
        noiseSwitch = 26,
        phaseFlip = 27,
        clockRateUnit = 28,
        textButton = 29
    };

    /** The third argument is accepted for the callers' sake and has no effect. */
    ButtonLAF (ButtonTypes type, bool autoReset, bool);
    ~ButtonLAF() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    /** Starts the automatic switch-off of an auto-reset instance. The event is not read, so an
        owner may call this directly with an event of its own making. */
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    /** Timer 3 is the automatic switch-off; other ids do nothing. */
    void timerCallback (int timerId) override;

    void buttonClicked (juce::Button*) override {}

    /** For the four-frame type only: side 0 (A) shows frames 0 and 1, any other side (B) frames
        2 and 3. The second argument has no effect. Takes effect at the next paint; other types
        ignore the call. */
    void changeImageOfLAF (int side, int);

    int buttonType;
    /** Nonzero: the on frame shows while a mouse button is held down on the button, whatever
        the toggle state. */
    int useMouseDownState = 0;
    /** Recorded on the first paint; cleared by itself if the button goes away first. */
    juce::Component::SafePointer<juce::ToggleButton> boundButton;
    bool autoReset;
    int frameCount;
    juce::Array<juce::Image> frames;
    juce::Image strip;
    juce::Image onFrame;
    juce::Image offFrame;
    juce::Rectangle<float> imageArea;
    juce::Point<float> componentSize { 90.0f, 90.0f }; // width, height
    juce::Point<float> imageSize { 0.0f, 0.0f };       // width, height
    juce::Point<float> imageCentre { 0.0f, 0.0f };     // in the button's coordinates
    bool needsBinding = true;
    int autoResetDelayMs = 300;

    static constexpr int autoResetTimerId = 3;

private:
    void bindTo (juce::ToggleButton& button);
    void showSide();
    void drawTextButton (juce::Graphics& g, juce::ToggleButton& button);

    int side = 0; // of the four-frame type: 0 shows frames 0 and 1, 1 frames 2 and 3
    std::unique_ptr<ImageStore::Request> stripRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
};
} // namespace LAFs
