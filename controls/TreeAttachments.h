#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/ParameterLink.h"

#include <memory>

// The editor's knobs and switches, bound to parameters of the tree state. They follow their
// parameters through ParameterLink, so host automation costs the audio thread no lock and no
// message. A gesture (a knob's drag, a switch's click) begins its undo transaction through
// beginUndoTransaction, under the lock that guards the undo history (see GuardedUndoManager.h),
// where the framework's attachments began it with no lock at all. An unknown ID leaves the
// control unbound.

class TreeSliderAttachment : private juce::Slider::Listener
{
public:
    TreeSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::Slider& sliderToBind);
    ~TreeSliderAttachment() override;

private:
    void show (float plainValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    juce::UndoManager* const undoManager;
    std::unique_ptr<ParameterLink> link;
    bool showing = false; // while the slider is being set from the parameter

    JUCE_DECLARE_NON_COPYABLE (TreeSliderAttachment)
};

class TreeButtonAttachment : private juce::Button::Listener
{
public:
    TreeButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::Button& buttonToBind);
    ~TreeButtonAttachment() override;

private:
    void show (float plainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    juce::UndoManager* const undoManager;
    std::unique_ptr<ParameterLink> link;
    bool showing = false; // while the button is being set from the parameter

    JUCE_DECLARE_NON_COPYABLE (TreeButtonAttachment)
};
