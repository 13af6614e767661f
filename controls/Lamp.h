#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"

#include <functional>

// A lamp that blinks once per period of a tempo, fading between an unlit and a lit image.
// At fast tempos it is on for longer than it is off, at very slow ones for shorter.
class Lamp : public juce::Component,
             public juce::MultiTimer
{
public:
    enum TimerIds
    {
        pollTimer = 50, // owner starts it at 100 ms
        onTimer = 51,
        offTimer = 52,
        rampTimer = 53 // owner starts it at 30 ms
    };

    // periodFunction returns the blink period in seconds.
    explicit Lamp (std::function<float()> periodFunction);
    ~Lamp() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    double period = -1.0;
    juce::Image offImage;
    juce::Image onImage;
    std::function<float()> periodFn;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> brightness; // 0 unlit, 1000 lit

private:
    ImageStore::Requests imageRequests; // null images until decoded

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
