#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "resources/ImageStore.h"

#include <functional>

// Shows the frame of a vertical filmstrip that a polled value (0 to 1) picks, or loops a
// strip by itself. Clicks go through to the controls below.
class ExtraComponent : public juce::Component,
                       public juce::MultiTimer
{
public:
    enum ComponentTypes
    {
        saturationType = 0,
        outputGainType = 1,
        duckingType = 2,
        loopingType = 3 // animates itself; its value function is never called
    };

    ExtraComponent (ComponentTypes type, std::function<float()>&& valueFn);
    ~ExtraComponent() override;

    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    // The frame the current value shows, or -1 when the value lies outside the strip (or the
    // strip is not decoded yet).
    int frameIndex() const;
    // The frames there are to show: none until the strip is decoded.
    int getNumFrames() const;

    std::function<float()> valueFn;
    float frameCount = 151.0f;
    float value = 0.0f;
    ComponentTypes type;

private:
    // The strip's frames, and the one rebuilt from them for drawing.
    std::shared_ptr<const ImageStore::SparseFrames> sparseFrames;
    juce::Image shownFrame;
    int shownFrameIndex = -1;
    std::unique_ptr<ImageStore::Request> stripRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtraComponent)
};
