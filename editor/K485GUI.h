/*
 * Declares the editor of the plate reverb module as one component that owns every control of the
 * panel. It is also the listener of its own buttons, sliders and division box, and runs several
 * timers told apart by id. Each control is declared after its look-and-feel, and every attachment
 * after all the controls, so members are built in that order and torn down in reverse, attachments
 * first. PanelSupport's placeModuleControls reaches the shared members by name, so those names and
 * their public access have to stay. Keyboard and pointer queries pass through a replaceable
 * PointerState.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/ButtonLAF.h"
#include "controls/ComponentMask.h"
#include "controls/ExtraComponent.h"
#include "controls/LabelComponent.h"
#include "controls/MComboBox.h"
#include "controls/MSlider.h"
#include "controls/MToggleButton.h"
#include "controls/SliderLAF.h"
#include "controls/Tapping.h"
#include "controls/TreeAttachments.h"
#include "editor/PanelSupport.h"

class PluginProcessor;

/** The panel of the plate reverb module: its controls bound to their parameters, the tap pad on
    the pre-delay, the plate-size buttons, the pre-delay label, Lock to DAW, the filter spacing
    rule and the power mask. */
class K485GUI : public juce::AudioProcessorEditor,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::MultiTimer,
                public MComboBox::Listener
{
public:
    /* Explicit, so a processor never converts silently into a panel; the panel keeps the
       reference, so the processor must outlive it. */
    explicit K485GUI (PluginProcessor& processor);
    ~K485GUI() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    /* The panel draws nothing of its own; both paint hooks are empty and the children draw
       themselves. */
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    /* One callback serves every timer of the panel; the id passed in tells which one fired. */
    void timerCallback (int timerID) override;
    void comboBoxChanged (MComboBox* box) override;

    PluginProcessor& processor;

    LAFs::ButtonLAF plateButtonLAF { LAFs::ButtonLAF::blank0, false, false };
    LAFs::ButtonLAF powerLAF { LAFs::ButtonLAF::modulePower, false, false };
    MToggleButton powerButton;
    LAFs::SliderLAF preDelayLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider preDelaySlider;
    LAFs::ButtonLAF lockToDawLAF { LAFs::ButtonLAF::lockToDaw, false, false };
    MToggleButton lockToDawButton;
    MComboBox timeSignBox;
    LAFs::SliderLAF rythmLAF { LAFs::SliderLAF::rhythmZones, LAFs::SliderLAF::clickZones };
    MSlider rythmSlider;
    LAFs::SliderLAF dampingLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider dampingSlider;
    /* The pad gets the pre-delay slider's address; preDelaySlider is declared above it and so is
       already constructed when the pad is. */
    Tapping tapPad { &preDelaySlider, true };
    LAFs::SliderLAF decayLAF { LAFs::SliderLAF::decayKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider decaySlider;
    LAFs::SliderLAF diffOneLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider diffOneSlider;
    LAFs::SliderLAF plateSizeLAF { LAFs::SliderLAF::plateSizeSelector, LAFs::SliderLAF::dragWithValueBox };
    MSlider plateSizeSlider;
    LAFs::SliderLAF satLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider satSlider;
    ExtraComponent satMeter;
    LAFs::SliderLAF diffTwoLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider diffTwoSlider;
    LAFs::SliderLAF hpfLAF { LAFs::SliderLAF::reverbHpfInputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider hpfSlider;
    LAFs::SliderLAF bwLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider bwSlider;
    LAFs::SliderLAF lpfLAF { LAFs::SliderLAF::reverbLpfOutputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider lpfSlider;
    LAFs::SliderLAF inputLAF { LAFs::SliderLAF::reverbHpfInputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider inputSlider;
    LAFs::SliderLAF mixLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider mixSlider;
    LAFs::SliderLAF outputLAF { LAFs::SliderLAF::reverbLpfOutputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider outputSlider;
    float plateSizeValues[3] { 0, 1, 2 };
    LabelComponent preDelayLabel;
    int lastMouseY = 0;
    int lastMouseX = 0;
    /* The array owns the plate buttons and deletes them when the panel is destroyed. */
    juce::OwnedArray<juce::ToggleButton> plateButtons;
    /* Sized by moduleMaskBounds when placeModuleControls lays the panel out. */
    ComponentMask moduleMask;

    using SliderAttachment = TreeSliderAttachment;
    using ButtonAttachment = TreeButtonAttachment;

    ButtonAttachment powerAttachment;
    SliderAttachment preDelayAttachment;
    ButtonAttachment lockToDawAttachment;
    /* Unlike the other attachments this one is held by pointer, so it exists only once created;
       declared after the box, it is destroyed before it. */
    std::unique_ptr<MComboBoxAttachment> timeSignAttachment;
    SliderAttachment rythmAttachment;
    SliderAttachment dampingAttachment;
    SliderAttachment decayAttachment;
    SliderAttachment diffOneAttachment;
    SliderAttachment plateSizeAttachment;
    SliderAttachment satAttachment;
    SliderAttachment diffTwoAttachment;
    SliderAttachment hpfAttachment;
    SliderAttachment bwAttachment;
    SliderAttachment lpfAttachment;
    SliderAttachment inputAttachment;
    SliderAttachment mixAttachment;
    SliderAttachment outputAttachment;

    /** Keys and pointer as the panel reads them; tests replace them. */
    PanelSupport::PointerState pointer;

private:
    void setUpKnob (MSlider& knob, LAFs::SliderLAF& laf);
    void storePointer (const juce::MouseEvent& e);
    double lockedPreDelayMs() const;

    /* Forbids copying the panel and, in debug builds, reports leaked instances. */
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K485GUI)
};
