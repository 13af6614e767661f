#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A caption that fades in when its owner starts timer 0 (after stopping timer 1), holds for a
// second and fades out. It reads its text every 30 ms and lets clicks through.
class LabelComponent : public juce::Component,
                       public juce::MultiTimer
{
public:
    enum TimerIds
    {
        fadeInTimer = 0, // owner starts it at 25 ms
        fadeOutTimer = 1,
        holdTimer = 2,
        refreshTimer = 3
    };

    explicit LabelComponent (std::function<juce::String()>&& textFn);
    ~LabelComponent() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    std::function<juce::String()> textFn;
    juce::String text;
    float fade = 0.0f;
    juce::Rectangle<int> textArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComponent)
};
