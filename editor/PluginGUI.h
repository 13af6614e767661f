#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/ButtonLAF.h"
#include "controls/ExtraComponent.h"
#include "controls/MComboBox.h"
#include "controls/MSlider.h"
#include "controls/MToggleButton.h"
#include "controls/SliderLAF.h"
#include "controls/ToastMessage.h"
#include "controls/TreeAttachments.h"
#include "editor/IOMeter.h"
#include "resources/ImageStore.h"
#include "editor/K482GUI.h"
#include "editor/K485GUI.h"
#include "editor/PanelSupport.h"
#include "presets/MPresetManager.h"

#include <vector>

class PluginProcessor;

/** The main panel: both module panels, the global and output controls, the ducking controls,
    the meters, the A/B compare and the temporary disabling of single controls. */
class PluginGUI : public juce::AudioProcessorEditor,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer,
                  public MComboBox::Listener
{
public:
    explicit PluginGUI (PluginProcessor& processor);
    ~PluginGUI() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;
    void comboBoxChanged (MComboBox*) override {}

    /** Switches off the parameters of a and b while Alt and Cmd are held over one of them. */
    void disableParam (juce::Component& a, juce::Component& b);
    /** Switches them on again once neither Alt nor Cmd is held. */
    void enableParam (juce::Component& a, juce::Component& b);
    /** Stores the panel's size as the window size in the state. */
    void saveCurrentPluginWindowSize();

    /** Whether the track has one input channel (no stereo main input bus). */
    bool isMonoTrack() const;

    /** Whether the host's bypass switch sets Bypass (in an LV2 host): the button then only shows it. */
    bool hostRulesBypass() const;

    /** The frames of the delay and reverb chain indicators: 1 marks the module that runs second
        in a series chain of both modules. */
    std::pair<int, int> chainIndicatorFrames() const;

    juce::Image backgroundImage;
    juce::Image bbdIndicatorStrip;
    juce::Image revIndicatorStrip;
    juce::Array<juce::Image> bbdIndicatorFrames;
    juce::Array<juce::Image> revIndicatorFrames;
    juce::Rectangle<float> bbdIndicatorArea;
    juce::Rectangle<float> revIndicatorArea;

    PluginProcessor& processor;

    K482GUI delayPanel;
    K485GUI reverbPanel;

    LAFs::ButtonLAF bypassLAF { LAFs::ButtonLAF::bypass, false, false };
    juce::ToggleButton bypassButton;
    LAFs::ButtonLAF polarityLAF { LAFs::ButtonLAF::polarityFlip, false, false };
    juce::ToggleButton polarityButton;
    LAFs::ButtonLAF osLAF { LAFs::ButtonLAF::oversampling, false, false };
    juce::ToggleButton osButton;
    LAFs::ButtonLAF moduleOrderLAF { LAFs::ButtonLAF::moduleOrder, false, false };
    juce::ToggleButton moduleOrderButton;
    LAFs::SliderLAF mixTypeLAF { LAFs::SliderLAF::mixTypeSelector, LAFs::SliderLAF::clickToStep };
    MSlider mixTypeSlider;
    LAFs::ButtonLAF processingTypeLAF { LAFs::ButtonLAF::processingType, false, false };
    juce::ToggleButton processingTypeButton;
    LAFs::ButtonLAF abLAF { LAFs::ButtonLAF::abSwitch, false, false };
    juce::ToggleButton abButton;
    LAFs::ButtonLAF abCopyLAF { LAFs::ButtonLAF::abCopy, true, false };
    juce::ToggleButton abCopyButton;
    LAFs::ButtonLAF noiseButtonLAF { LAFs::ButtonLAF::noiseSwitch, false, false };
    juce::ToggleButton noiseButton;
    LAFs::SliderLAF noiseSliderLAF { LAFs::SliderLAF::noiseAmountFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider noiseSlider;
    LAFs::SliderLAF mainOutLAF { LAFs::SliderLAF::mainOutFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider mainOutSlider;
    juce::ToggleButton infoDumpButton;
    LAFs::ButtonLAF windowSizeLAF { LAFs::ButtonLAF::windowSize, true, false };
    juce::ToggleButton windowSizeButton;
    MComboBox duckingPosBox;
    LAFs::SliderLAF duckingModeLAF { LAFs::SliderLAF::duckingModeZones, LAFs::SliderLAF::clickZones };
    MSlider duckingModeSlider;
    LAFs::SliderLAF duckingRatioLAF { LAFs::SliderLAF::duckingRatioFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider duckingRatioSlider;
    LAFs::SliderLAF duckingThresholdLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider duckingThresholdSlider;
    ExtraComponent duckingMeter;
    MSlider duckingKneeSlider;
    LAFs::SliderLAF duckingReleaseLAF { LAFs::SliderLAF::duckingReleaseFader, LAFs::SliderLAF::dragWithValueBox };
    MSlider duckingReleaseSlider;
    MSlider duckingAttackSlider;
    LAFs::ButtonLAF resetLAF { LAFs::ButtonLAF::reset, true, false };
    MToggleButton resetButton;
    LAFs::SliderLAF outLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider outSlider;
    ExtraComponent outMeter;
    LAFs::SliderLAF satLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider satSlider;
    ExtraComponent satMeter;
    LAFs::SliderLAF mixLAF { LAFs::SliderLAF::standardKnob, LAFs::SliderLAF::dragWithValueBox };
    MSlider mixSlider;
    LAFs::SliderLAF bbdTypeLAF { LAFs::SliderLAF::bbdTypeSelector, LAFs::SliderLAF::clickToStep };
    MSlider bbdTypeSlider;
    ExtraComponent animationStrip;
    LAFs::ButtonLAF ioMeterModeLAF { LAFs::ButtonLAF::readoutMode, false, false };
    juce::ToggleButton ioMeterModeButton;

    IOMeter ioMeter;
    MPresetManager presetManager;
    ToastMessage toast;

    using SliderAttachment = TreeSliderAttachment;
    using ButtonAttachment = TreeButtonAttachment;

    std::vector<std::unique_ptr<ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<SliderAttachment>> sliderAttachments;
    std::unique_ptr<MComboBoxAttachment> duckingPosAttachment;

    /** Keys and pointer as the panel reads them; tests replace them. */
    PanelSupport::PointerState pointer;

    static const juce::String monoOffsetMessage;
    static const juce::String monoPingPongMessage;
    static const juce::String lv2BypassMessage;

private:
    /** The 15 controls that Alt and Cmd can switch off, in the order the timer visits them. */
    juce::Array<juce::Component*> disableableControls() const;
    void dimDelayControls();
    void followTrackChannels();
    void switchAB();
    void showPresetOfState();
    void applyModuleOrder();
    void cutChainIndicators();

    // Both module orders' backgrounds, null until decoded; backgroundImage is the one shown.
    juce::Image orderOffBackground, orderOnBackground;
    ImageStore::Requests imageRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
