/*
 * Builds the reverb module's panel the same way as the delay panel: attachments bind each control
 * to its parameter, setUpKnob and a local switch helper give each control its look-and-feel and
 * listener, and resized places them from the reverb layout. Lock to DAW here drives the pre-delay
 * knob to one beat at the host tempo, and the follow timer re-applies it whenever the tempo moves.
 * The slider listener keeps the low-pass at least 100 Hz above the high-pass, and the plate-size
 * hot spots set the plate-size knob.
 */
#include "K485GUI.h"

#include "processor/PluginProcessor.h"

namespace
{
using PanelSupport::centralHit;
using PanelSupport::circleHit;
using PanelSupport::trackHit;
using PanelSupport::zoneHit;

constexpr int followTimer = 0; // Lock to DAW follow-up and the Shift check of the label
constexpr int maskTimer = 4;   // module mask
} // namespace

K485GUI::K485GUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      satMeter (ExtraComponent::saturationType, [this] {
          // The saturation meter reads the knob's value over ten, so 5 gives 0.5.
          return (float) (satSlider.getValue() / 10.0);
      }),
      preDelayLabel ([this] {
          // The label shows the processor's synced pre-delay to one decimal, such as "250.0 ms".
          return juce::String (processor.revSyncedPreDelayMs.load (std::memory_order_relaxed), 1) + " ms";
      }),
      powerAttachment (p.apvts, PluginProcessor::pK485_powerBtn, powerButton),
      preDelayAttachment (p.apvts, PluginProcessor::pK485_preDelaySldr, preDelaySlider),
      lockToDawAttachment (p.apvts, PluginProcessor::pK485_lockToDawBtn, lockToDawButton),
      rythmAttachment (p.apvts, PluginProcessor::pK485_rythmSldr, rythmSlider),
      dampingAttachment (p.apvts, PluginProcessor::pK485_dampingSldr, dampingSlider),
      decayAttachment (p.apvts, PluginProcessor::pK485_decaySlider, decaySlider),
      diffOneAttachment (p.apvts, PluginProcessor::pK485_decayDiffOneSldr, diffOneSlider),
      plateSizeAttachment (p.apvts, PluginProcessor::pK485_plateSizeSldr, plateSizeSlider),
      satAttachment (p.apvts, PluginProcessor::pK485_satSldr, satSlider),
      diffTwoAttachment (p.apvts, PluginProcessor::pK485_decayDiffTwoSldr, diffTwoSlider),
      hpfAttachment (p.apvts, PluginProcessor::pK485_hpfSldr, hpfSlider),
      bwAttachment (p.apvts, PluginProcessor::pK485_bwSldr, bwSlider),
      lpfAttachment (p.apvts, PluginProcessor::pK485_lpfSldr, lpfSlider),
      inputAttachment (p.apvts, PluginProcessor::pK485_inputSldr, inputSlider),
      mixAttachment (p.apvts, PluginProcessor::pK485_mixSldr, mixSlider),
      outputAttachment (p.apvts, PluginProcessor::pK485_outputSldr, outputSlider)
{
    // The main panel's control disabling finds the parameters by these names.
    preDelaySlider.setName (PluginProcessor::pK485_preDelaySldr);
    dampingSlider.setName (PluginProcessor::pK485_dampingSldr);
    decaySlider.setName (PluginProcessor::pK485_decaySlider);
    diffOneSlider.setName (PluginProcessor::pK485_decayDiffOneSldr);
    plateSizeSlider.setName (PluginProcessor::pK485_plateSizeSldr);
    satSlider.setName (PluginProcessor::pK485_satSldr);
    diffTwoSlider.setName (PluginProcessor::pK485_decayDiffTwoSldr);
    hpfSlider.setName (PluginProcessor::pK485_hpfSldr);
    bwSlider.setName (PluginProcessor::pK485_bwSldr);
    lpfSlider.setName (PluginProcessor::pK485_lpfSldr);
    mixSlider.setName (PluginProcessor::pK485_mixSldr);

    // Deep listening brings the children's mouse events here, so the pointer is tracked across the
    // whole panel.
    addMouseListener (this, true);

    // Running each callback once straight away sets the lock and mask state before the first tick.
    startTimer (followTimer, 100);
    timerCallback (followTimer);
    startTimer (maskTimer, 100);
    timerCallback (maskTimer);

    // Unlike the delay panel's setUpSwitch, this helper also sets the centred hit area.
    auto setUpSwitch = [this] (MToggleButton& button, LAFs::ButtonLAF& laf) {
        centralHit (button.relHitRect);
        button.setClickingTogglesState (true);
        button.setLookAndFeel (&laf);
        button.addListener (this);
        addAndMakeVisible (button);
    };

    setUpSwitch (powerButton, powerLAF);
    circleHit (preDelaySlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (preDelaySlider, preDelayLAF);
    setUpSwitch (lockToDawButton, lockToDawLAF);
    // Applies the stored lock state: when locked, the pre-delay knob is disabled and moved to one
    // beat.
    buttonClicked (&lockToDawButton);

    // The rhythm knob gets hitShape 1 and a hand-set relative rectangle instead of zoneHit.
    rythmSlider.hitShape = 1;
    rythmSlider.relRect[0] = 0.1f;
    rythmSlider.relRect[1] = 0.15f;
    rythmSlider.relRect[2] = 0.8f;
    rythmSlider.relRect[3] = 0.7f;
    setUpKnob (rythmSlider, rythmLAF);
    circleHit (dampingSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (dampingSlider, dampingLAF);

    addAndMakeVisible (tapPad);
    centralHit (tapPad.hitRect);

    circleHit (decaySlider, 1.0f, 0.9f, 1.0f);
    setUpKnob (decaySlider, decayLAF);

    PanelSupport::fillTimeSignBox (timeSignBox, *this);
    addAndMakeVisible (timeSignBox);
    timeSignAttachment = std::make_unique<MComboBoxAttachment> (p.apvts, PluginProcessor::pK485_timeSignBox, timeSignBox);

    circleHit (diffOneSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (diffOneSlider, diffOneLAF);
    circleHit (plateSizeSlider, 1.0f, 0.8f, 0.78f);
    setUpKnob (plateSizeSlider, plateSizeLAF);
    // The plate size can be set with the knob or its hot spots, but not typed in.
    plateSizeSlider.setTextBoxIsEditable (false);

    // Invisible hot spots on the printed plate-size labels.
    for (const float plate : plateSizeValues)
    {
        // Each hot spot's index in plateButtons is the plate-size value that buttonClicked sets.
        auto* button = new juce::ToggleButton();
        button->setName ("k485plate" + juce::String ((int) plate) + "btn");
        button->setAlpha (0.5f);
        button->setLookAndFeel (&plateButtonLAF);
        button->addListener (this);
        addAndMakeVisible (button);
        plateButtons.add (button);
    }

    circleHit (satSlider, 1.0f, 0.8f, 1.0f);
    setUpKnob (satSlider, satLAF);
    addAndMakeVisible (satMeter);
    circleHit (diffTwoSlider, 1.0f, 0.8f, 1.0f);
    setUpKnob (diffTwoSlider, diffTwoLAF);
    trackHit (hpfSlider, 1.0f);
    setUpKnob (hpfSlider, hpfLAF);
    circleHit (bwSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (bwSlider, bwLAF);
    trackHit (lpfSlider, 0.0f);
    setUpKnob (lpfSlider, lpfLAF);
    trackHit (inputSlider, 1.0f);
    setUpKnob (inputSlider, inputLAF);
    circleHit (mixSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (mixSlider, mixLAF);
    trackHit (outputSlider, 0.0f);
    setUpKnob (outputSlider, outputLAF);

    addAndMakeVisible (moduleMask);

    // Run once for the rhythm knob; the filter gap check leaves both faders alone for it.
    sliderValueChanged (&rythmSlider);

    // Added after the mask, the pre-delay label lies in front of it, unlike the delay panel's
    // label.
    addAndMakeVisible (preDelayLabel);
}

K485GUI::~K485GUI()
{
    stopTimer (followTimer);
    stopTimer (maskTimer);
}

void K485GUI::setUpKnob (MSlider& knob, LAFs::SliderLAF& laf)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setLookAndFeel (&laf);
    knob.addListener (this);
    addAndMakeVisible (knob);
}

double K485GUI::lockedPreDelayMs() const
{
    // One beat in ms at the host tempo: 120 bpm gives 500.
    return 60000.0 / processor.hostBpm.load (std::memory_order_relaxed);
}

//==============================================================================
void K485GUI::resized()
{
    namespace at = layout::reverb;
    const auto frame = PanelSupport::panelFrame (*this);

    PanelSupport::placeModuleControls (*this, at::common);
    PanelSupport::placeKnob (frame, preDelaySlider, preDelayLAF, at::preDelay);
    PanelSupport::placeKnob (frame, dampingSlider, dampingLAF, at::damping);
    PanelSupport::placeKnob (frame, decaySlider, decayLAF, at::decay);
    PanelSupport::placeKnob (frame, diffOneSlider, diffOneLAF, at::diffusionOne);
    PanelSupport::placeKnob (frame, diffTwoSlider, diffTwoLAF, at::diffusionTwo);
    PanelSupport::placeKnob (frame, plateSizeSlider, plateSizeLAF, at::plateSize);

    const auto plate = plateSizeSlider.getBounds().toFloat();
    // The spots are placed from the plate-size knob's bounds, so that knob is placed first.
    for (int i = 0; i < plateButtons.size(); ++i)
        plateButtons[i]->setBounds ((int) (plate.getX() + at::plateSpots[i][0] * plate.getWidth()),
                                    (int) (plate.getY() + at::plateSpots[i][1] * plate.getHeight()),
                                    frame.x (at::plateSpotSize), frame.y (at::plateSpotSize));

    preDelayLabel.setBounds (frame.rect (at::timeLabel));
}

//==============================================================================
void K485GUI::storePointer (const juce::MouseEvent& e)
{
    const auto position = PanelSupport::mouseDownPositionIn (*this, e);
    lastMouseX = position.x;
    lastMouseY = position.y;
}

void K485GUI::mouseMove (const juce::MouseEvent& e) { storePointer (e); }

void K485GUI::mouseDown (const juce::MouseEvent& e)
{
    storePointer (e);

    if (pointer.isOverOrDragging (rythmSlider))
        PanelSupport::fadeIn (preDelayLabel);
}

void K485GUI::mouseUp (const juce::MouseEvent& e) { storePointer (e); }

//==============================================================================
void K485GUI::buttonClicked (juce::Button* button)
{
    if (button == &lockToDawButton)
    {
        if (lockToDawButton.getToggleState())
        {
            preDelaySlider.setEnabled (false);
            preDelaySlider.setValue (lockedPreDelayMs(), juce::sendNotificationAsync);
        }
        else
        {
            preDelaySlider.setEnabled (true);
        }
        return;
    }

    // Power and the other buttons give -1 here and do nothing.
    if (const int plate = plateButtons.indexOf (static_cast<juce::ToggleButton*> (button)); plate >= 0)
        plateSizeSlider.setValue ((double) plate, juce::sendNotificationAsync);
}

void K485GUI::sliderValueChanged (juce::Slider* slider)
{
    // The low-pass stays at least 100 Hz above the high-pass; the fader not moved gives way.
    const double lpf = lpfSlider.getValue();
    const double hpf = hpfSlider.getValue();

    // With the high-pass at 450 Hz, lowering the low-pass to 500 pulls the high-pass to 400;
    // raising the high-pass to 600 with the low-pass at 650 pushes the low-pass to 700. The async
    // change calls back here for the other fader, where the gap is exactly 100 and nothing more
    // moves.
    if (slider == &lpfSlider && hpf + 100.0 > lpf)
        hpfSlider.setValue (lpf - 100.0, juce::sendNotificationAsync);
    else if (slider == &hpfSlider && hpf + 100.0 > lpf)
        lpfSlider.setValue (hpf + 100.0, juce::sendNotificationAsync);

    if (slider != &rythmSlider)
        return;

    PanelSupport::showRythmSuffix (timeSignBox, rythmSlider.getValue(), (int) processor.k485SubDivValue.get());
}

void K485GUI::comboBoxChanged (MComboBox* box)
{
    // As on the delay panel: once the box was opened, a new note value shows the pre-delay.
    if (box == &timeSignBox && timeSignBox.headerClicked != 0)
        PanelSupport::fadeIn (preDelayLabel);
}

void K485GUI::timerCallback (int timerID)
{
    if (timerID == followTimer)
    {
        // Every 100 ms while locked, a pre-delay that is not exactly one beat at the current host
        // tempo re-runs the lock handling.
        if (lockToDawButton.getToggleState() && preDelaySlider.getValue() != lockedPreDelayMs())
            buttonClicked (&lockToDawButton);

        if (PanelSupport::shiftShowsTimeLabel (pointer, timeSignBox, { lastMouseX, lastMouseY }, rythmSlider))
            PanelSupport::fadeIn (preDelayLabel);
    }
    else if (timerID == maskTimer)
    {
        // Dims the module with alpha 0.5 while power is off and repaints only on a change.
        if (PanelSupport::setAlphaIfChanged (moduleMask, powerButton.getToggleState() ? 0.0f : 0.5f))
            repaint();
    }
}
