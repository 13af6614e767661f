#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/ParameterLink.h"

#include <functional>
#include <memory>

// Draws the drop-down's header and item buttons: a flat fill, a darker layer under the mouse,
// and the text with an optional tick column on the left.
class MComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    MComboBoxLAF() = default;
    ~MComboBoxLAF() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Justification justification { juce::Justification::centred };
    bool tickSpace = false;
    int darkenOnHover = 1;
};

// A drop-down that opens inside its own bounds: a header button showing the choice, with one
// text button per item stacked below it. The rows below a closed list let clicks through.
class MComboBox : public juce::Component,
                  public juce::Slider::Listener,
                  public juce::Button::Listener,
                  public juce::MultiTimer,
                  public juce::Value::Listener,
                  private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxChanged (MComboBox*) = 0;
    };

    MComboBox();
    ~MComboBox() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int) override {}
    void valueChanged (juce::Value&) override {}

    // index counts from 0; an index at or past the end appends. The list closes.
    void addItem (const juce::String& text, int index);

    // Selects the item at once, as a click would but leaving the list as it is. The listeners
    // hear of it now (sendNotificationSync), later (async) or not at all (dontSendNotification).
    // An index outside the items is ignored.
    void setSelectedItemIndex (int index, juce::NotificationType = juce::sendNotificationAsync);

    void addListener (Listener*);
    void removeListener (Listener*);

    bool isOpen() const;

    MComboBoxLAF itemLAF;
    MComboBoxLAF headerLAF;
    juce::OwnedArray<juce::TextButton> items;
    juce::TextButton header { "1" };
    int selectedIndex = -1;
    juce::Colour backdropColour { 0x99000000 };
    int headerClicked = 0;
    std::function<void()> onChange;
    juce::ListenerList<Listener> listeners;

private:
    void handleAsyncUpdate() override;
    void toggleList();
    void closeList();
    void showChoice (int index);
    int indexOfItem (const juce::Component*) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MComboBox)
};

// Keeps a drop-down and a choice parameter in step in both directions.
class MComboBoxParameterAttachment : private MComboBox::Listener
{
public:
    MComboBoxParameterAttachment (juce::RangedAudioParameter&, MComboBox&, juce::UndoManager*);
    ~MComboBoxParameterAttachment() override;

private:
    void comboBoxChanged (MComboBox*) override;
    void setValue (float newValue);

    MComboBox& comboBox;
    juce::RangedAudioParameter& storedParameter;
    juce::UndoManager* const undoManager; // used through beginUndoTransaction
    ParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (MComboBoxParameterAttachment)
};

// Binds a drop-down to a parameter of the tree state by ID; an unknown ID leaves it unbound.
// Create it after the items exist, and destroy it before the drop-down.
class MComboBoxAttachment
{
public:
    MComboBoxAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, MComboBox& box);

    std::unique_ptr<MComboBoxParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (MComboBoxAttachment)
};
