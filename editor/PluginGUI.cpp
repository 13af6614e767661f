/*
 * Builds the main control panel: it binds every control to a processor parameter, lays the
 * controls out from the window layout table, and draws two chain indicators cut from image strips
 * that are decoded in the background. Clicks on the A/B, module order, meter mode and window size
 * switches come in through buttonClicked and change the processor's state or the layout. Two
 * timers drive the rest. The slow one tells the host about changed non-parameter state by toggling
 * a hidden button. The fast one dims delay controls, follows the track's channel count, and
 * handles the Alt+Cmd gesture that switches knobs off.
 */
#include "PluginGUI.h"

#include "processor/PluginProcessor.h"
#include "resources/Resources.h"
#include "state/ProductPaths.h"

namespace
{
using PanelSupport::centralHit;
using PanelSupport::circleHit;
using PanelSupport::trackHit;

// Runs every 500 ms. Many state changes between two ticks still cost the host only one
// notification.
constexpr int hostPulseTimer = 0; // tells the host about changed non-parameter state
// Runs every 100 ms, so dimming, mono handling and the disabling gesture follow within a tenth of
// a second.
constexpr int controlsTimer = 4;  // dimming, mono handling, control disabling

constexpr float dimmedAlpha = 0.45f;
constexpr float disabledAlpha = 0.5f;
// Full controls sit at 1.0, while dimmed (0.45) and disabled (0.5) ones sit below 0.75. Comparing
// against this threshold tells the two states apart, so an alpha is only set when the state
// actually changes.
constexpr float dimThreshold = 0.75f;

const juce::String monoPrefix { "This is a mono track. Please Insert K480 to on a stereo track to use " };

/** Exactly Alt and Cmd among Ctrl, Alt and Cmd; Shift does not matter. Where Cmd is Ctrl (all
    but macOS), that is Ctrl and Alt. */
bool isDisablingGesture (const juce::ModifierKeys& keys)
{
    const int relevant = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    // Alt+Cmd+Shift passes. Alt+Cmd+Ctrl on macOS fails, because the Ctrl bit is outside the
    // wanted pattern.
    return (keys.getRawFlags() & relevant) == (juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier);
}

bool isPartOf (const juce::Component* clicked, const juce::Component& control)
{
    // True for the control itself or any of its descendants, such as a slider's text box.
    return clicked != nullptr && (clicked == &control || control.isParentOf (clicked));
}

/** Hides the value boxes of the knobs inside a panel that a swap of the module order moved. */
void hideValueBoxesOf (juce::Component& panel)
{
    // Depth first, so knobs nested in sub-panels are reached too.
    for (auto* child : panel.getChildren())
    {
        // Only components that are sliders and use a SliderLAF have a value box to hide.
        if (auto* laf = dynamic_cast<LAFs::SliderLAF*> (&child->getLookAndFeel()); laf != nullptr && dynamic_cast<juce::Slider*> (child) != nullptr)
            laf->hideValueBox();

        hideValueBoxesOf (*child);
    }
}
} // namespace

// These are built from monoPrefix at static initialisation. That works because monoPrefix is
// defined earlier in this same file, and so is initialised first.
const juce::String PluginGUI::monoOffsetMessage = monoPrefix + "\"Right Channel Delay Offet\"";
const juce::String PluginGUI::monoPingPongMessage = monoPrefix + "\"Ping Pong\"";
const juce::String PluginGUI::lv2BypassMessage = "In an LV2 host, Bypass follows the host's own bypass switch: please bypass K480 there";

PluginGUI::PluginGUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      delayPanel (p),
      reverbPanel (p),
      bypassButton (PluginProcessor::pBypassBtn),
      polarityButton (PluginProcessor::pPhaseBtn),
      osButton (PluginProcessor::pOsButton),
      duckingMeter (ExtraComponent::duckingType, [this] {
          // Ducking amount is clamped to 0..30 and scaled to 0..1. For example, 15 gives 0.5, 45
          // gives 1.0, and any negative value gives 0.
          return juce::jmin (1.0f, juce::jmax (0.0f, (float) processor.getAmountOfDucking()) / 30.0f);
      }),
      outMeter (ExtraComponent::outputGainType, [this] {
          // The value v maps to (v + 12) / 24. So 0 gives 0.5 and +12 gives 1.0.
          return (float) ((outSlider.getValue() + 12.0) / 24.0);
      }),
      satMeter (ExtraComponent::saturationType, [this] {
          // Saturation is scaled by a tenth. For example, 5 gives 0.5.
          return (float) (satSlider.getValue() / 10.0);
      }),
      animationStrip (ExtraComponent::loopingType, [] {
          return 0.0f;
      }),
      ioMeter ([this] {
          // The RMS readings average L and R when the processor has at least two input channels;
          // otherwise they use the left channel alone.
          const auto left = (float) processor.inputRmsLevelL.getCurrentValue();
          return processor.getTotalNumInputChannels() >= 2 ? (left + (float) processor.inputRmsLevelR.getCurrentValue()) / 2.0f : left;
      },
               [this] {
                   const auto left = (float) processor.inputPeakLevelL.getCurrentValue();
                   // The peak readings decide mono or stereo by PanelSupport::mainInputChannels
                   // instead of the total input channel count.
                   return PanelSupport::mainInputChannels (processor) >= 2 ? (left + (float) processor.inputPeakLevelR.getCurrentValue()) / 2.0f : left;
               },
               [this] {
                   const auto left = (float) processor.outputRmsLevelL.getCurrentValue();
                   return processor.getTotalNumInputChannels() >= 2 ? (left + (float) processor.outputRmsLevelR.getCurrentValue()) / 2.0f : left;
               },
               [this] {
                   const auto left = (float) processor.outputPeakLevelL.getCurrentValue();
                   return PanelSupport::mainInputChannels (processor) >= 2 ? (left + (float) processor.outputPeakLevelR.getCurrentValue()) / 2.0f : left;
               }),
      presetManager (p)
{
    // Names must equal the parameter IDs, because getParam and setParam are called with each
    // control's getName().
    resetButton.setName (PluginProcessor::pResetBtn);
    outSlider.setName (PluginProcessor::pK486_outputSldr);
    // Control disabling passes this name to the processor as the parameter ID.
    satSlider.setName (PluginProcessor::pK486_inputSatSldr);
    mixSlider.setName (PluginProcessor::pK486_mixSldr);

    // Every control bound to a parameter, bar the ducking position box: that one is bound once it has its items.
    auto& state = processor.apvts;
    // Each pair binds a parameter ID to its control. The attachments below set every control to
    // the parameter's current value straight away.
    const std::pair<juce::String, juce::Button*> buttonParameters[] = {
        { PluginProcessor::pInfoDump, &infoDumpButton },
        { PluginProcessor::pPhaseBtn, &polarityButton },
        { PluginProcessor::pBypassBtn, &bypassButton },
        { PluginProcessor::pOsButton, &osButton },
        { PluginProcessor::pK482_BBDNoiseBtn, &noiseButton },
        { PluginProcessor::pModuleOrderBtn, &moduleOrderButton },
        { PluginProcessor::pParalelBtn, &processingTypeButton },
        { PluginProcessor::pResetBtn, &resetButton },
    };
    const std::pair<juce::String, juce::Slider*> sliderParameters[] = {
        { PluginProcessor::pK482_BBDNoiseSldr, &noiseSlider },
        { PluginProcessor::pDuckingThresholdSldr, &duckingThresholdSlider },
        { PluginProcessor::pDuckingReleaseSldr, &duckingReleaseSlider },
        { PluginProcessor::pDuckingAttackSldr, &duckingAttackSlider },
        { PluginProcessor::pDuckingKneeSldr, &duckingKneeSlider },
        { PluginProcessor::pDuckingRatioSldr, &duckingRatioSlider },
        { PluginProcessor::pDuckingModeSldr, &duckingModeSlider },
        { PluginProcessor::pMixTypeSldr, &mixTypeSlider },
        { PluginProcessor::pK486_outputSldr, &outSlider },
        { PluginProcessor::pK486_inputSatSldr, &satSlider },
        { PluginProcessor::pK486_mixSldr, &mixSlider },
        { PluginProcessor::pMainOutSldr, &mainOutSlider },
        { PluginProcessor::pK482_BBDTypeSldr, &bbdTypeSlider },
    };
    for (const auto& [id, button] : buttonParameters)
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, id, *button));
    // The attachments set the toggles before addSwitch adds this panel as listener, so those
    // initial values raise no buttonClicked.
    for (const auto& [id, slider] : sliderParameters)
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (state, id, *slider));

    // The window shows at once; each image is drawn from when it is decoded, the backgrounds first.
    const ImageStore::Embedded orderOff { BinaryData::temp_binary_data_3, BinaryData::temp_binary_data_3Size };
    const ImageStore::Embedded orderOn { BinaryData::temp_binary_data_7, BinaryData::temp_binary_data_7Size };
    ImageStore::prefetchFirst ({ orderOff, orderOn });

    for (auto [source, target] : { std::pair { orderOff, &orderOffBackground }, std::pair { orderOn, &orderOnBackground } })
        imageRequests.push_back (ImageStore::whenReady (source, [this, target = target] (const ImageStore::Decoded& decoded) {
            *target = decoded.image;
            // The background is recomputed from the current toggle whenever either image arrives.
            // If the order-on image comes first while the toggle is off, the off image shows once
            // it too has arrived.
            backgroundImage = moduleOrderButton.getToggleState() ? orderOnBackground : orderOffBackground;
            repaint();
        }));

    for (auto [source, target] : { std::pair { ImageStore::Embedded { BinaryData::temp_binary_data_10, BinaryData::temp_binary_data_10Size }, &bbdIndicatorStrip },
                                   std::pair { ImageStore::Embedded { BinaryData::temp_binary_data_9, BinaryData::temp_binary_data_9Size }, &revIndicatorStrip } })
        imageRequests.push_back (ImageStore::whenReady (source, [this, target = target] (const ImageStore::Decoded& decoded) {
            *target = decoded.image;
            // Both strips are cut at the BBD strip's height. If the reverb strip arrives first,
            // the cut uses the not-yet-decoded BBD strip. The cut is therefore redone on every
            // arrival, and the frames are right once both strips are in.
            cutChainIndicators();
            repaint();
        }));

    // A switch toggles on click, uses its own look-and-feel, and reports to buttonClicked.
    auto addSwitch = [this] (juce::Button& button, juce::LookAndFeel& laf) {
        button.setClickingTogglesState (true);
        button.setLookAndFeel (&laf);
        button.addListener (this);
        addAndMakeVisible (button);
    };
    auto addKnob = [this] (MSlider& knob, LAFs::SliderLAF& laf, bool valueText) {
        // Only sets the flag. A knob added with false keeps whatever its look-and-feel already
        // has.
        if (valueText)
            laf.drawValueText = 1;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setLookAndFeel (&laf);
        knob.addListener (this);
        addAndMakeVisible (knob);
    };

    addAndMakeVisible (delayPanel);
    addAndMakeVisible (reverbPanel);

    addSwitch (bypassButton, bypassLAF);
    buttonClicked (&bypassButton);
    // The LV2 wrapper sets Bypass from the host's enable port before every block, so a click
    // would be undone at once: there the button only shows the host's switch.
    if (hostRulesBypass())
    {
        bypassButton.setEnabled (false);
        bypassButton.setAlpha (dimmedAlpha);
        bypassButton.setTooltip (lv2BypassMessage);
    }
    addSwitch (polarityButton, polarityLAF);
    addSwitch (osButton, osLAF);

    // The attachment set the toggle before the panel listened: bring the background in line.
    addSwitch (moduleOrderButton, moduleOrderLAF);
    buttonClicked (&moduleOrderButton);

    addKnob (mixTypeSlider, mixTypeLAF, true);
    addSwitch (processingTypeButton, processingTypeLAF);
    addSwitch (abButton, abLAF);
    addSwitch (abCopyButton, abCopyLAF);
    // abSide non-zero means side B is current, so the A/B switch opens showing B.
    if (processor.abSide != 0)
        abButton.setToggleState (true, juce::dontSendNotification);
    abCopyLAF.changeImageOfLAF (processor.abSide, processor.abSide);

    addSwitch (noiseButton, noiseButtonLAF);
    addKnob (noiseSlider, noiseSliderLAF, true);
    addKnob (mainOutSlider, mainOutLAF, true);
    circleHit (duckingThresholdSlider, 1.0f, 0.816f, 1.0f);
    addKnob (duckingThresholdSlider, duckingThresholdLAF, false);
    addAndMakeVisible (duckingMeter);

    trackHit (duckingReleaseSlider, 0.0f);
    addKnob (duckingReleaseSlider, duckingReleaseLAF, false);

    // Item IDs are index + 1, since a ComboBox reserves ID 0 for no selection.
    for (int i = 0; i < Globals::DuckingPos.size(); ++i)
        duckingPosBox.addItem (Globals::DuckingPos[i], i + 1);
    duckingPosBox.addListener (this);
    duckingPosBox.onChange = [] {
    };
    addAndMakeVisible (duckingPosBox);
    // Attaching after the items exist lets the attachment find an item for the parameter's value.
    duckingPosAttachment = std::make_unique<MComboBoxAttachment> (state, PluginProcessor::pDuckingPosBox, duckingPosBox);

    trackHit (duckingRatioSlider, 1.0f);
    addKnob (duckingRatioSlider, duckingRatioLAF, false);
    addKnob (duckingModeSlider, duckingModeLAF, false);
    addAndMakeVisible (animationStrip);

    centralHit (resetButton.relHitRect);
    addSwitch (resetButton, resetLAF);
    circleHit (outSlider, 1.0f, 0.816f, 1.0f);
    addKnob (outSlider, outLAF, false);
    addAndMakeVisible (outMeter);
    circleHit (satSlider, 1.0f, 0.816f, 1.0f);
    addKnob (satSlider, satLAF, false);
    addAndMakeVisible (satMeter);
    circleHit (mixSlider, 1.0f, 0.816f, 1.0f);
    addKnob (mixSlider, mixLAF, false);
    addKnob (bbdTypeSlider, bbdTypeLAF, false);
    addAndMakeVisible (ioMeter);

    addSwitch (ioMeterModeButton, ioMeterModeLAF);
    const int meterMode = (int) processor.getEXTRAState (Globals::pIOMeterMode, Globals::pEXTRATree);
    ioMeterModeButton.setToggleState (meterMode != 0, juce::dontSendNotification);
    // A stored mode of 0 leaves the switch off and sets the meter to mode 1; any other value turns
    // it on and sets mode 0. This is the same mapping buttonClicked uses.
    ioMeter.mode = meterMode == 0 ? 1 : 0;

    // After a preset became current, the reset control resets both modules. A click by code:
    // the reset button's own auto-reset waits for the mouse-up that the editor supplies.
    addAndMakeVisible (presetManager);
    presetManager.onPresetApplied = [this] (int) {
        resetButton.triggerClick();
    };

    // Never placed, so no user reaches it; kept for its click behaviour.
    addSwitch (windowSizeButton, windowSizeLAF);

    // Hidden; its toggling is what tells the host that the state changed.
    infoDumpButton.setClickingTogglesState (true);

    // Listens to mouse events of every child, so mouseDown sees clicks on nested knobs and can
    // show its notices.
    addMouseListener (this, true);

    startTimer (hostPulseTimer, 500);
    startTimer (controlsTimer, 100);
    // Both callbacks run once now, so dimming, mono handling and any pending host pulse apply
    // before the first tick.
    timerCallback (controlsTimer);
    timerCallback (hostPulseTimer);
}

PluginGUI::~PluginGUI()
{
    // Stopping the timers first keeps the callbacks from running while the members they touch are
    // being destroyed.
    stopTimer (hostPulseTimer);
    stopTimer (controlsTimer);
}

bool PluginGUI::isMonoTrack() const
{
    // Mono when there is no input bus, or the first input bus has at most one channel.
    return ! (processor.getBusCount (true) > 0 && processor.getChannelCountOfBus (true, 0) > 1);
}

//==============================================================================
void PluginGUI::resized()
{
    namespace at = layout::window;
    const auto frame = PanelSupport::windowFrame (*this);
    // When the module order toggle is on, the two module panels trade the left and right places.
    const bool reverbFirst = moduleOrderButton.getToggleState();

    presetManager.setBounds (frame.rect (at::presetBrowser));
    delayPanel.setBounds (frame.rect (reverbFirst ? at::rightPanel : at::leftPanel));
    reverbPanel.setBounds (frame.rect (reverbFirst ? at::leftPanel : at::rightPanel));
    PanelSupport::placeSwitch (frame, bypassButton, bypassLAF, at::bypass);
    PanelSupport::placeSwitch (frame, polarityButton, polarityLAF, at::polarity);
    PanelSupport::placeSwitch (frame, osButton, osLAF, at::oversampling);
    PanelSupport::placeSwitch (frame, noiseButton, noiseButtonLAF, at::noiseSwitch);
    PanelSupport::placeKnob (frame, noiseSlider, noiseSliderLAF, at::noiseAmount);
    PanelSupport::placeKnob (frame, bbdTypeSlider, bbdTypeLAF, at::bbdType);
    PanelSupport::placeSwitch (frame, moduleOrderButton, moduleOrderLAF, at::moduleOrder);
    PanelSupport::placeSwitch (frame, processingTypeButton, processingTypeLAF, at::processingType);
    PanelSupport::placeSwitch (frame, abButton, abLAF, at::abSwitch);
    PanelSupport::placeSwitch (frame, abCopyButton, abCopyLAF, at::abCopy);
    PanelSupport::placeKnob (frame, mixTypeSlider, mixTypeLAF, at::mixType);
    PanelSupport::placeKnob (frame, mainOutSlider, mainOutLAF, at::mainOut);

    PanelSupport::placeList (frame, duckingPosBox, at::duckingPosition);
    PanelSupport::placeKnob (frame, duckingModeSlider, duckingModeLAF, at::duckingMode);
    PanelSupport::placeKnob (frame, duckingRatioSlider, duckingRatioLAF, at::duckingRatio);
    PanelSupport::placeKnob (frame, duckingThresholdSlider, duckingThresholdLAF, at::duckingThreshold);
    duckingMeter.setBounds (frame.rect (at::duckingMeter));
    PanelSupport::placeKnob (frame, duckingReleaseSlider, duckingReleaseLAF, at::duckingRelease);
    PanelSupport::placeSwitch (frame, resetButton, resetLAF, at::reset);
    outMeter.setBounds (frame.rect (at::outputMeter));
    PanelSupport::placeKnob (frame, satSlider, satLAF, at::saturation);
    satMeter.setBounds (frame.rect (at::saturationMeter));
    PanelSupport::placeKnob (frame, outSlider, outLAF, at::outputGain);
    PanelSupport::placeKnob (frame, mixSlider, mixLAF, at::outputMix);
    ioMeter.setBounds (frame.rect (at::ioMeter));
    PanelSupport::placeSwitch (frame, ioMeterModeButton, ioMeterModeLAF, at::readoutMode);
    animationStrip.setBounds (frame.rect (at::emblem));
}

void PluginGUI::paint (juce::Graphics& g)
{
    namespace at = layout::window;
    const auto frame = PanelSupport::windowFrame (*this);
    const bool reverbFirst = moduleOrderButton.getToggleState();

    // The areas are stored as well as drawn, so the controls timer can repaint exactly these
    // rectangles. Before the first paint they are empty.
    bbdIndicatorArea = frame.rectF (reverbFirst ? at::rightChainIndicator : at::leftChainIndicator);
    revIndicatorArea = frame.rectF (reverbFirst ? at::leftChainIndicator : at::rightChainIndicator);

    const auto [bbdFrame, revFrame] = chainIndicatorFrames();
    // The frame lists stay empty until the strips are decoded. Until then nothing is drawn.
    if (bbdFrame < bbdIndicatorFrames.size() && bbdIndicatorFrames[bbdFrame].isValid())
        g.drawImage (bbdIndicatorFrames[bbdFrame], bbdIndicatorArea);
    if (revFrame < revIndicatorFrames.size() && revIndicatorFrames[revFrame].isValid())
        g.drawImage (revIndicatorFrames[revFrame], revIndicatorArea);
}

void PluginGUI::cutChainIndicators()
{
    // Both strips are cut at half the BBD strip's height.
    const int half = bbdIndicatorStrip.getHeight() / 2;
    // Clearing first keeps exactly two frames per strip, however often the strips arrive.
    bbdIndicatorFrames.clearQuick();
    revIndicatorFrames.clearQuick();

    for (auto [strip, frames] : { std::pair { &bbdIndicatorStrip, &bbdIndicatorFrames }, std::pair { &revIndicatorStrip, &revIndicatorFrames } })
    {
        // Frame 0 is the top half and frame 1 the bottom half. For example, a 200-pixel strip
        // gives rows 0..100 and 100..200.
        frames->add (strip->getClippedImage ({ 0, 0, strip->getWidth(), half }));
        frames->add (strip->getClippedImage ({ 0, half, strip->getWidth(), half }));
    }
}

std::pair<int, int> PluginGUI::chainIndicatorFrames() const
{
    // Both modules powered and the processing-type switch off lights frame 1 on one indicator.
    // With the order toggle on, that is the BBD indicator; otherwise the reverb indicator. In
    // every other case both indicators show frame 0.
    if (delayPanel.powerButton.getToggleState() && reverbPanel.powerButton.getToggleState()
        && ! processingTypeButton.getToggleState())
        return moduleOrderButton.getToggleState() ? std::make_pair (1, 0) : std::make_pair (0, 1);

    return { 0, 0 };
}

//==============================================================================
void PluginGUI::buttonClicked (juce::Button* button)
{
    if (button == &abButton)
        switchAB();
    else if (button == &abCopyButton)
    {
        // Fills the side that is not shown; the auto-reset's switch-off does nothing.
        if (abCopyButton.getToggleState())
            processor.getStateInformation (abButton.getToggleState() ? processor.abSlotA : processor.abSlotB);
    }
    else if (button == &moduleOrderButton)
    {
        applyModuleOrder();
        // Module order changed the panels' places, so value boxes still showing would sit at old
        // positions.
        hideValueBoxesOf (delayPanel);
        hideValueBoxesOf (reverbPanel);
    }
    else if (button == &ioMeterModeButton)
    {
        const bool current = ioMeterModeButton.getToggleState();
        ioMeter.mode = current ? 0 : 1;
        // Also flags the extra state, so the slow timer tells the host at its next tick.
        processor.setEXTRAState (current, Globals::pIOMeterMode, Globals::pEXTRATree);
        processor.extraStateChanged = true;
    }
    else if (button == &windowSizeButton)
    {
        // The current panel size is written into the state, and the host is told through the flag.
        saveCurrentPluginWindowSize();
        processor.extraStateChanged = true;
        processor.redDotPending = true;
    }
}

void PluginGUI::applyModuleOrder()
{
    backgroundImage = moduleOrderButton.getToggleState() ? orderOnBackground : orderOffBackground;

    // Width is 0 during the constructor's call, before the first layout. In that case resized and
    // repaint wait for the real layout.
    if (getWidth() != 0)
    {
        resized();
        repaint();
    }
}

void PluginGUI::switchAB()
{
    const bool sideB = abButton.getToggleState();
    abCopyLAF.changeImageOfLAF (sideB ? 1 : 0, sideB ? 1 : 0);

    // An empty slot is no state: the reader ignores it and the current sound stays.
    auto& store = sideB ? processor.abSlotA : processor.abSlotB;
    auto& apply = sideB ? processor.abSlotB : processor.abSlotA;
    processor.abSide = sideB ? 1 : 0;
    processor.getStateInformation (store);
    processor.setStateInformation (apply.getData(), (int) apply.getSize());

    abCopyButton.repaint();
    abCopyLAF.repaint();

    // The loaded state may name another preset, so the browser is brought in line with it.
    showPresetOfState();
}

void PluginGUI::showPresetOfState()
{
    const auto presets = ProductPaths::presetsFolder();
    // The preset name is read from the state that was just applied.
    const auto name = processor.getEXTRAState (Globals::pPresetName, Globals::pEXTRATree).toString();
    auto file = presets.getChildFile (name + Globals::PresetExtention);

    // The name comes from a state, which may carry anything: a path that leads out of the presets
    // folder is taken as a preset of that name in the presets folder itself.
    if (! ProductPaths::liesInsidePresetsFolder (file))
        file = presets.getChildFile (file.getFileName());

    const auto folder = file.getParentDirectory();
    // The tree and the list both show the folder the named preset lies in.
    presetManager.rebuildTree (folder);

    auto& list = presetManager.listModel;
    list.setDirectory (folder);
    // Selects the row whose full path matches. If no file matches, no row is selected.
    for (int row = 0; row < list.files.size(); ++row)
    {
        if (list.files[row].getFullPathName() == file.getFullPathName())
        {
            presetManager.listBox.selectRow (row);
            break;
        }
    }

    list.setDirectory (list.directory);
    presetManager.listBox.updateContent();

    // Writes the resolved file back, so a name that was redirected into the presets folder is
    // stored in its redirected form.
    presetManager.saveToState (file);
    presetManager.repaint();
}

void PluginGUI::saveCurrentPluginWindowSize()
{
    processor.setEXTRAState (getWidth(), Globals::pWindowWidth, Globals::pEXTRATree);
    // Width and height are taken from this panel, not from the outer editor.
    processor.setEXTRAState (getHeight(), Globals::pWindowHeight, Globals::pEXTRATree);
    processor.extraStateChanged = true;
}

//==============================================================================
bool PluginGUI::hostRulesBypass() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

void PluginGUI::mouseDown (const juce::MouseEvent& e)
{
    // In an LV2 host a click on the disabled bypass button only shows the notice. It returns
    // before the mono checks.
    if (hostRulesBypass() && isPartOf (e.originalComponent, bypassButton))
    {
        toast.print (lv2BypassMessage, this);
        return;
    }

    // On a stereo track the two stereo-only knobs need no notice.
    if (! isMonoTrack())
        return;

    if (isPartOf (e.originalComponent, delayPanel.offsetRSlider))
        toast.print (monoOffsetMessage, this);
    else if (isPartOf (e.originalComponent, delayPanel.ppTypeSlider))
        toast.print (monoPingPongMessage, this);
}

juce::Array<juce::Component*> PluginGUI::disableableControls() const
{
    // The casts let this const method hand out non-const pointers that the timer uses to disable
    // controls.
    auto& d = const_cast<K482GUI&> (delayPanel);
    auto& r = const_cast<K485GUI&> (reverbPanel);
    return { &d.offsetLSlider, &d.offsetRSlider, &d.textureSlider, &d.modDepthSlider, &d.satSlider,
             &d.bwSlider, &d.lpfSlider, &d.hpfSlider,
             &r.preDelaySlider, &r.dampingSlider, &r.satSlider, &r.bwSlider, &r.lpfSlider, &r.hpfSlider,
             const_cast<MSlider*> (&satSlider) };
}

void PluginGUI::disableParam (juce::Component& a, juce::Component& b)
{
    // Every guard must pass before anything happens: the gesture is held, the pointer is over or
    // dragging one of the controls, and at least one parameter is still on.
    if (! isDisablingGesture (pointer.modifiers()))
        return;
    if (! pointer.isOverOrDragging (a) && ! pointer.isOverOrDragging (b))
        return;
    if (! processor.getParam (a.getName()) && ! processor.getParam (b.getName()))
        return;

    // Both parameters go to 0, and the controls are drawn at 0.5 and stop taking input.
    processor.setParam (a.getName(), 0);
    processor.setParam (b.getName(), 0);

    for (auto* c : { &a, &b })
    {
        PanelSupport::setAlphaIfChanged (*c, disabledAlpha);
        c->setEnabled (false);
        c->repaint();
    }
}

void PluginGUI::enableParam (juce::Component& a, juce::Component& b)
{
    const auto keys = pointer.modifiers();
    // Holding Alt or Cmd keeps a knob off. Once neither key is held, any control whose parameter
    // is 0 is switched back on at the next tick.
    if (keys.isAltDown() || keys.isCommandDown())
        return;
    // Returns when both parameters are already on, so nothing is set again.
    if (processor.getParam (a.getName()) && processor.getParam (b.getName()))
        return;

    processor.setParam (a.getName(), 1);
    processor.setParam (b.getName(), 1);

    for (auto* c : { &a, &b })
    {
        PanelSupport::setAlphaIfChanged (*c, 1.0f);
        c->setEnabled (true);
        c->repaint();
    }
}

void PluginGUI::dimDelayControls()
{
    // With the delay powered, BBD type and noise come back to full. The noise amount follows the
    // noise switch: full when on, dimmed when off.
    if (delayPanel.powerButton.getToggleState())
    {
        if (bbdTypeSlider.getAlpha() < dimThreshold)
            bbdTypeSlider.setAlpha (1.0f);
        if (noiseButton.getAlpha() < dimThreshold)
            noiseButton.setAlpha (1.0f);

        if (noiseButton.getToggleState())
        {
            if (noiseSlider.getAlpha() < dimThreshold)
                noiseSlider.setAlpha (1.0f);
        }
        else if (noiseSlider.getAlpha() > dimThreshold)
        {
            noiseSlider.setAlpha (dimmedAlpha);
        }
        return;
    }

    // With the delay off, BBD type is dimmed. The noise switch and its amount are dimmed together,
    // but only when the switch was still full.
    if (bbdTypeSlider.getAlpha() > dimThreshold)
        bbdTypeSlider.setAlpha (dimmedAlpha);
    if (noiseButton.getAlpha() > dimThreshold)
    {
        noiseButton.setAlpha (dimmedAlpha);
        noiseSlider.setAlpha (dimmedAlpha);
    }
}

void PluginGUI::followTrackChannels()
{
    const bool mono = isMonoTrack();
    auto& offsetR = delayPanel.offsetRSlider;
    auto& pingPong = delayPanel.ppTypeSlider;

    // Returns true only when it changed the control's alpha, enabled state and repaint.
    auto stereoOnly = [mono] (juce::Component& control, bool mayReturn) {
        if (mono && control.getAlpha() > dimThreshold)
        {
            control.setAlpha (dimmedAlpha);
            control.setEnabled (false);
            control.repaint();
            return true;
        }
        // When mayReturn is false, a knob that the disabling gesture left off with its parameter
        // at 0 stays dimmed on a stereo track.
        if (! mono && control.getAlpha() < dimThreshold && mayReturn)
        {
            control.setAlpha (1.0f);
            control.setEnabled (true);
            control.repaint();
            return true;
        }
        return false;
    };

    // A knob that Alt and Cmd switched off stays off until they are released.
    stereoOnly (offsetR, processor.getParam (offsetR.getName()));

    // The ping-pong knob's look-and-feel is told to bind again, and the panel repaints whenever
    // that knob changes state.
    if (stereoOnly (pingPong, true))
    {
        delayPanel.ppTypeLAF.needsBinding = true;
        repaint();
    }
}

void PluginGUI::timerCallback (int timerID)
{
    if (timerID == hostPulseTimer)
    {
        // exchange reads and clears the flag in one step, so a change flagged in between is not
        // lost. The hidden button's toggle then reaches the host as a parameter change.
        if (processor.extraStateChanged.exchange (false))
            infoDumpButton.triggerClick();
        return;
    }

    // Any timer ID other than these two is ignored.
    if (timerID != controlsTimer)
        return;

    dimDelayControls();
    followTrackChannels();

    const auto controls = disableableControls();
    // The disable pass runs before the enable pass. The two passes never fight: disabling needs
    // both Alt and Cmd held, while enabling needs both released.
    for (auto* c : controls)
        disableParam (*c, *c);
    for (auto* c : controls)
        enableParam (*c, *c);

    // The chain indicators depend on power, order and processing-type toggles. Repainting their
    // areas on every tick shows a change within 100 ms.
    for (const auto& area : { bbdIndicatorArea, revIndicatorArea })
        repaint ((int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight());
}
