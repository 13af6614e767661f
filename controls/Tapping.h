#pragma once

#include "dsp/MSmoother.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"

#include <functional>

// A pad tapped in rhythm: the average time between taps goes into a knob, as milliseconds or
// as beats per minute. A tap glows while the mouse button is held.
class Tapping : public juce::Component,
                public juce::MultiTimer
{
public:
    enum TimerIds
    {
        timeoutTimer = 0,
        glowTimer = 1
    };

    // target may be null: the pad then measures without writing anywhere.
    Tapping (juce::Slider* target, bool outputMs);
    ~Tapping() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    juce::Image litImage;
    double lastInterval = 0.0;
    double previousTapTime = 0.0;
    double currentTapTime = 0.0;
    double intervalSum = 0.0;
    double averageInterval = 0.0;
    int tapCount = 0;
    juce::Slider* target = nullptr;
    float hitRect[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    bool outputMs = false;
    MSmoother pressSmoother;
    float pressTarget = 0.0f;

    // Milliseconds; the system's millisecond counter unless replaced (tests drive their own).
    std::function<double()> clock = [] {
        return (double) juce::Time::getMillisecondCounter();
    };

private:
    juce::Image unlitImage;
    ImageStore::Requests imageRequests; // null images until decoded

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tapping)
};
