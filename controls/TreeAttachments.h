#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "state/GuardedUndoManager.h"

#include <memory>

// The framework's attachments begin a gesture's undo transaction without the lock that guards the
// undo history (see GuardedUndoManager.h), so the editor's attachments are built without the undo
// manager and begin the transaction themselves, through beginUndoTransaction.

// Where the framework's attachments begin a gesture: a slider's drag, a button's click.
struct SliderGestureStart : juce::Slider::Listener
{
    explicit SliderGestureStart (juce::UndoManager* manager) : undoManager (manager) {}
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { beginUndoTransaction (undoManager); }
    juce::UndoManager* const undoManager;
};

struct ButtonGestureStart : juce::Button::Listener
{
    explicit ButtonGestureStart (juce::UndoManager* manager) : undoManager (manager) {}
    void buttonClicked (juce::Button*) override { beginUndoTransaction (undoManager); }
    juce::UndoManager* const undoManager;
};

// A slider or button bound to a parameter of the tree state by the framework's attachment, built
// without the undo manager; its gestures begin their undo transactions through
// beginUndoTransaction. An unknown ID leaves the control unbound.
template <typename Control, typename FrameworkAttachment, typename GestureStart>
class TreeAttachment
{
public:
    TreeAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, Control& controlToBind)
        : control (controlToBind), gestureStart (state.undoManager)
    {
        if (auto* parameter = state.getParameter (parameterID))
        {
            attachment = std::make_unique<FrameworkAttachment> (*parameter, control, nullptr);
            control.addListener (&gestureStart);
        }
    }

    ~TreeAttachment() { control.removeListener (&gestureStart); }

private:
    Control& control;
    GestureStart gestureStart;
    std::unique_ptr<FrameworkAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (TreeAttachment)
};

using TreeSliderAttachment = TreeAttachment<juce::Slider, juce::SliderParameterAttachment, SliderGestureStart>;
using TreeButtonAttachment = TreeAttachment<juce::Button, juce::ButtonParameterAttachment, ButtonGestureStart>;
