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

    LAFs::ButtonLAF bypassLAF { (LAFs::ButtonLAF::ButtonTypes) 3, false, false };
    juce::ToggleButton bypassButton;
    LAFs::ButtonLAF polarityLAF { (LAFs::ButtonLAF::ButtonTypes) 4, false, false };
    juce::ToggleButton polarityButton;
    LAFs::ButtonLAF osLAF { (LAFs::ButtonLAF::ButtonTypes) 5, false, false };
    juce::ToggleButton osButton;
    LAFs::ButtonLAF moduleOrderLAF { (LAFs::ButtonLAF::ButtonTypes) 18, false, false };
    juce::ToggleButton moduleOrderButton;
    LAFs::SliderLAF mixTypeLAF { (LAFs::SliderLAF::SliderTypes) 20, (LAFs::SliderLAF::SliderModes) 2 };
    MSlider mixTypeSlider;
    LAFs::ButtonLAF processingTypeLAF { (LAFs::ButtonLAF::ButtonTypes) 23, false, false };
    juce::ToggleButton processingTypeButton;
    LAFs::ButtonLAF abLAF { (LAFs::ButtonLAF::ButtonTypes) 7, false, false };
    juce::ToggleButton abButton;
    LAFs::ButtonLAF abCopyLAF { (LAFs::ButtonLAF::ButtonTypes) 8, true, false };
    juce::ToggleButton abCopyButton;
    LAFs::ButtonLAF noiseButtonLAF { (LAFs::ButtonLAF::ButtonTypes) 26, false, false };
    juce::ToggleButton noiseButton;
    LAFs::SliderLAF noiseSliderLAF { (LAFs::SliderLAF::SliderTypes) 2, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider noiseSlider;
    LAFs::SliderLAF mainOutLAF { (LAFs::SliderLAF::SliderTypes) 19, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider mainOutSlider;
    juce::ToggleButton infoDumpButton;
    LAFs::ButtonLAF windowSizeLAF { (LAFs::ButtonLAF::ButtonTypes) 16, true, false };
    juce::ToggleButton windowSizeButton;
    MComboBox duckingPosBox;
    LAFs::SliderLAF duckingModeLAF { (LAFs::SliderLAF::SliderTypes) 14, (LAFs::SliderLAF::SliderModes) 1 };
    MSlider duckingModeSlider;
    LAFs::SliderLAF duckingRatioLAF { (LAFs::SliderLAF::SliderTypes) 11, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider duckingRatioSlider;
    LAFs::SliderLAF duckingThresholdLAF { (LAFs::SliderLAF::SliderTypes) 6, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider duckingThresholdSlider;
    ExtraComponent duckingMeter;
    MSlider duckingKneeSlider;
    LAFs::SliderLAF duckingReleaseLAF { (LAFs::SliderLAF::SliderTypes) 12, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider duckingReleaseSlider;
    MSlider duckingAttackSlider;
    LAFs::ButtonLAF resetLAF { (LAFs::ButtonLAF::ButtonTypes) 24, true, false };
    MToggleButton resetButton;
    LAFs::SliderLAF outLAF { (LAFs::SliderLAF::SliderTypes) 6, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider outSlider;
    ExtraComponent outMeter;
    LAFs::SliderLAF satLAF { (LAFs::SliderLAF::SliderTypes) 6, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider satSlider;
    ExtraComponent satMeter;
    LAFs::SliderLAF mixLAF { (LAFs::SliderLAF::SliderTypes) 6, (LAFs::SliderLAF::SliderModes) 0 };
    MSlider mixSlider;
    LAFs::SliderLAF bbdTypeLAF { (LAFs::SliderLAF::SliderTypes) 21, (LAFs::SliderLAF::SliderModes) 2 };
    MSlider bbdTypeSlider;
    ExtraComponent animationStrip;
    LAFs::ButtonLAF ioMeterModeLAF { (LAFs::ButtonLAF::ButtonTypes) 17, false, false };
    juce::ToggleButton ioMeterModeButton;

    IOMeter ioMeter;
    MPresetManager presetManager;
    ToastMessage toast;

    using SliderAttachment = TreeSliderAttachment;
    using ButtonAttachment = TreeButtonAttachment;

    std::unique_ptr<ButtonAttachment> infoDumpAttachment;
    std::unique_ptr<ButtonAttachment> polarityAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    std::unique_ptr<ButtonAttachment> osAttachment;
    std::unique_ptr<ButtonAttachment> noiseButtonAttachment;
    std::unique_ptr<SliderAttachment> noiseSliderAttachment;
    std::unique_ptr<MComboBoxAttachment> duckingPosAttachment;
    std::unique_ptr<SliderAttachment> duckingThresholdAttachment;
    std::unique_ptr<SliderAttachment> duckingReleaseAttachment;
    std::unique_ptr<SliderAttachment> duckingAttackAttachment;
    std::unique_ptr<SliderAttachment> duckingKneeAttachment;
    std::unique_ptr<SliderAttachment> duckingRatioAttachment;
    std::unique_ptr<SliderAttachment> duckingModeAttachment;
    std::unique_ptr<ButtonAttachment> moduleOrderAttachment;
    std::unique_ptr<ButtonAttachment> processingTypeAttachment;
    std::unique_ptr<SliderAttachment> mixTypeAttachment;
    std::unique_ptr<SliderAttachment> outAttachment;
    std::unique_ptr<SliderAttachment> satAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> mainOutAttachment;
    std::unique_ptr<ButtonAttachment> resetAttachment;
    std::unique_ptr<SliderAttachment> bbdTypeAttachment;

    /** Keys and pointer as the panel reads them; tests replace them. */
    PanelSupport::PointerState pointer;

    static constexpr float referenceWidth = 1001.0f;
    static constexpr float referenceHeight = 609.0f;

    static const juce::String monoOffsetMessage;
    static const juce::String monoPingPongMessage;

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
