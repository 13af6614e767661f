#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A short message in a dark rounded box over a component: it fades in, holds four seconds
// and fades out. It never takes clicks, so the controls below it keep working.
class ToastMessage : public juce::Component,
                     public juce::MultiTimer
{
public:
    enum TimerIds
    {
        fadeInTimer = 0,
        holdTimer = 1,
        fadeOutTimer = 2
    };

    ToastMessage();
    ~ToastMessage() override;

    // Covers parent (adding itself as its child the first time) and shows text, fading in
    // from the current level.
    void print (juce::String message, juce::Component* parent);

    void paintOverChildren (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    bool showing = false;
    float alpha = 0.0f;
    juce::String text;
    juce::Rectangle<int> textArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastMessage)
};
