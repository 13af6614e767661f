#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A black cover with rounded lower corners that darkens a module panel while the module is
// off; its owner sets its bounds and alpha. Clicks go through to the controls below.
class ComponentMask : public juce::Component
{
public:
    ComponentMask();
    ~ComponentMask() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentMask)
};
