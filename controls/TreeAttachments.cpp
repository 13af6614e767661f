/*
 * Slider and button attachments are bound to a tree-state parameter through a ParameterLink. Each
 * constructor looks up the parameter, prepares the control and creates the link. The link's
 * callback pushes parameter values into the control through show(). Edits made by the user flow
 * back through the link as gestures, and each gesture first begins an undo transaction. The
 * showing flag stops a value that came from the parameter from being sent back to it.
 */
#include "controls/TreeAttachments.h"

#include "state/GuardedUndoManager.h"

TreeSliderAttachment::TreeSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                            juce::Slider& sliderToBind)
    : slider (sliderToBind), undoManager (state.undoManager)
{
    auto* parameter = state.getParameter (parameterID);

    // For an unknown ID, link stays null and no listener is added; the destructor relies on this.
    if (parameter == nullptr)
        return;

    // The knob moves through the parameter's own range, so that its skew and steps are the
    // parameter's, and types and shows the parameter's texts.
    const auto range = parameter->getNormalisableRange();
    // Each lambda ignores the start and end it is given and maps through the parameter's own
    // range.
    juce::NormalisableRange<double> knobRange (
        range.start,
        range.end,
        [range] (double, double, double normalised) {
            return (double) range.convertFrom0to1 ((float) normalised);
        },
        [range] (double, double, double plain) {
            return (double) range.convertTo0to1 ((float) plain);
        },
        [range] (double, double, double plain) {
            return (double) range.snapToLegalValue ((float) plain);
        });
    knobRange.interval = range.interval;
    knobRange.skew = range.skew;
    knobRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (knobRange);

    slider.textFromValueFunction = [parameter] (double plain) {
        // The plain value is normalised first, because getText takes a 0 to 1 value.
        return parameter->getText (parameter->convertTo0to1 ((float) plain), 0);
    };
    slider.valueFromTextFunction = [parameter] (const juce::String& text) {
        return (double) parameter->convertFrom0to1 (parameter->getValueForText (text));
    };
    // A double-click returns the slider to the parameter's default value, converted from
    // normalised to plain.
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    link = std::make_unique<ParameterLink> (*parameter, [this] (float plain) {
        show (plain);
    });
    link->showCurrentValue();
    // The listener is added only after this point, so nothing done during setup is written back to
    // the parameter.
    slider.valueChanged();
    slider.addListener (this);
}

TreeSliderAttachment::~TreeSliderAttachment()
{
    // The listener is removed only if the constructor got far enough to add it.
    if (link != nullptr)
        slider.removeListener (this);
}

void TreeSliderAttachment::show (float plainValue)
{
    // setValue notifies synchronously, so sliderValueChanged runs inside this scope, sees showing
    // set, and does not echo the value back.
    const juce::ScopedValueSetter<bool> guard (showing, true);
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void TreeSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! showing)
        link->setAsPartOfGesture ((float) slider.getValue());
}

void TreeSliderAttachment::sliderDragStarted (juce::Slider*)
{
    // The transaction begins before the gesture, so the drag's parameter changes come after its
    // start.
    beginUndoTransaction (undoManager);
    link->beginGesture();
}

void TreeSliderAttachment::sliderDragEnded (juce::Slider*) { link->endGesture(); }

//==============================================================================
TreeButtonAttachment::TreeButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                            juce::Button& buttonToBind)
    : button (buttonToBind), undoManager (state.undoManager)
{
    auto* parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    link = std::make_unique<ParameterLink> (*parameter, [this] (float plain) {
        show (plain);
    });
    link->showCurrentValue();
    button.addListener (this);
}

TreeButtonAttachment::~TreeButtonAttachment()
{
    if (link != nullptr)
        button.removeListener (this);
}

void TreeButtonAttachment::show (float plainValue)
{
    const juce::ScopedValueSetter<bool> guard (showing, true);
    // Plain values of 0.5 and above switch the button on; for example, 0.49 leaves it off.
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void TreeButtonAttachment::buttonClicked (juce::Button*)
{
    // setToggleState with a notification calls buttonClicked, so a change that came from the
    // parameter is ignored here.
    if (showing)
        return;

    beginUndoTransaction (undoManager);
    // A click is a whole gesture, sending 1 or 0 at once.
    link->setAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
