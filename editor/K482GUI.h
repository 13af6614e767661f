/*
 * Declares the delay module's editor, which listens to its own buttons, sliders and time-signature
 * box and runs a MultiTimer. Each control is declared straight after its look-and-feel, and all
 * attachments come after all controls. Because members are destroyed in reverse order, attachments
 * go before their controls and controls go before their look-and-feels.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/ButtonLAF.h"
#include "controls/ComponentMask.h"
#include "controls/ExtraComponent.h"
#include "controls/LabelComponent.h"
#include "controls/Lamp.h"
#include "controls/MComboBox.h"
#include "controls/MSlider.h"
#include "controls/MToggleButton.h"
#include "controls/SliderLAF.h"
#include "controls/Tapping.h"
#include "controls/TreeAttachments.h"
#include "resources/ImageStore.h"
#include "editor/PanelSupport.h"

class PluginProcessor;

/** The panel of the bucket-brigade delay module: its controls bound to their parameters, the
    tempo lamp, the tap pad, the regen step buttons, the delay-time label, Lock to DAW, the
    clock-unit switch, the power mask and the mono badge. */
class K482GUI : public juce::AudioProcessorEditor,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::MultiTimer,
                public MComboBox::Listener
{
public:
    explicit K482GUI (PluginProcessor& processor);
    ~K482GUI() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    // Overridden to draw nothing over the children.
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback (int timerID) override;
    void comboBoxChanged (MComboBox* box) override;

    /** The text of the delay-time label: the synced rate in bpm or the delay in ms. */
    juce::String delayTimeText() const;

    // Only a reference is held, so the processor must outlive the editor.
    PluginProcessor& processor;

    // Shared by all eleven regen hot spots and declared before regenButtons, so it outlives them.
    LAFs::ButtonLAF regenButtonLAF { LAFs::ButtonLAF::blank0, false, false };

    LAFs::ButtonLAF powerLAF { LAFs::ButtonLAF::modulePower, false, false };
    MToggleButton powerButton;
    Lamp lamp;
    LAFs::SliderLAF clockRateLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider clockRateSlider;
    LAFs::ButtonLAF clockUnitLAF { LAFs::ButtonLAF::clockRateUnit, false, false };
    juce::ToggleButton clockUnitButton;
    LAFs::ButtonLAF lockToDawLAF { LAFs::ButtonLAF::lockToDaw, false, false };
    MToggleButton lockToDawButton;
    MComboBox timeSignBox;
    LAFs::SliderLAF offsetLLAF { LAFs::SliderLAF::offsetKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider offsetLSlider;
    LAFs::SliderLAF offsetRLAF { LAFs::SliderLAF::offsetKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider offsetRSlider;
    LAFs::SliderLAF rythmLAF { LAFs::SliderLAF::rhythmZones, LAFs::SliderLAF::clickZones };
    MSlider rythmSlider;
    LAFs::SliderLAF textureLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider textureSlider;
    // Declared after clockRateSlider, so the pointer it is given refers to a knob that is already
    // constructed.
    Tapping tapPad { &clockRateSlider, false };
    LAFs::SliderLAF regenLAF { LAFs::SliderLAF::regenKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider regenSlider;
    LAFs::SliderLAF ppTypeLAF { LAFs::SliderLAF::pingPongZones, LAFs::SliderLAF::clickZones };
    MSlider ppTypeSlider;
    LAFs::SliderLAF modRateLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider modRateSlider;
    LAFs::SliderLAF modDepthLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider modDepthSlider;
    LAFs::SliderLAF satLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider satSlider;
    ExtraComponent satMeter;
    LAFs::SliderLAF hpfLAF { LAFs::SliderLAF::delayHpfInputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider hpfSlider;
    LAFs::SliderLAF bwLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider bwSlider;
    LAFs::SliderLAF lpfLAF { LAFs::SliderLAF::delayLpfOutputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider lpfSlider;
    LAFs::SliderLAF inputLAF { LAFs::SliderLAF::delayHpfInputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider inputSlider;
    LAFs::ButtonLAF phaseLAF { LAFs::ButtonLAF::phaseFlip, false, false };
    MToggleButton phaseButton;
    LAFs::SliderLAF mixLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider mixSlider;
    LAFs::SliderLAF outputLAF { LAFs::SliderLAF::delayLpfOutputFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider outputSlider;
    // Eleven steps whose values equal their indices; buttonClicked sets the regen knob to the
    // index, so a value here only changes the button's name.
    float regenStepValues[11] { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    juce::OwnedArray<juce::ToggleButton> regenButtons;
    // Last pointer position, written by storePointer and read by the follow timer's Shift check.
    int lastMouseY = 0;
    int lastMouseX = 0;
    LabelComponent delayTimeLabel;
    // Channel count of the last layout; the starting 3 forces the first layout.
    int lastInputChannels = 3;
    ComponentMask moduleMask;

    using SliderAttachment = TreeSliderAttachment;
    using ButtonAttachment = TreeButtonAttachment;

    // Each attachment binds its control to a parameter in the processor's apvts and is built in
    // the initialiser list after the controls above.
    ButtonAttachment powerAttachment;
    SliderAttachment clockRateAttachment;
    ButtonAttachment lockToDawAttachment;
    // Made in the constructor's body, once the box is filled.
    std::unique_ptr<MComboBoxAttachment> timeSignAttachment;
    SliderAttachment offsetLAttachment;
    SliderAttachment offsetRAttachment;
    SliderAttachment rythmAttachment;
    SliderAttachment textureAttachment;
    SliderAttachment regenAttachment;
    SliderAttachment ppTypeAttachment;
    SliderAttachment modRateAttachment;
    SliderAttachment modDepthAttachment;
    SliderAttachment satAttachment;
    SliderAttachment hpfAttachment;
    SliderAttachment bwAttachment;
    SliderAttachment lpfAttachment;
    SliderAttachment inputAttachment;
    ButtonAttachment phaseAttachment;
    SliderAttachment mixAttachment;
    SliderAttachment outputAttachment;

    /** Keys and pointer as the panel reads them; tests replace them. */
    PanelSupport::PointerState pointer;

private:
    void setUpSwitch (juce::Button& button, juce::LookAndFeel& laf);
    void setUpKnob (juce::Slider& knob, juce::LookAndFeel& laf);
    void storePointer (const juce::MouseEvent& e);
    // True only for a one-channel main input.
    bool isMono() const;

    juce::Image badge; // null until decoded
    // Holds the request returned by fetchInto for as long as the editor lives.
    std::unique_ptr<ImageStore::Request> badgeRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K482GUI)
};
