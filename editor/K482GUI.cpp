/*
 * Builds the delay module's panel: each control is bound to its parameter by an attachment, given
 * a look-and-feel and hit shape, and placed in resized from the delay layout. Two timers drive
 * what the panel follows: the follow timer re-applies Lock to DAW when the host tempo moves and
 * fades in the delay-time label on the Shift check, and the mask timer dims the module while power
 * is off and lays the panel out again when the main input's channel count changes. Listeners route
 * the clock-unit switch into the processor's extra state and the regen hot spots into the regen
 * knob.
 */
#include "K482GUI.h"

#include "processor/PluginProcessor.h"
#include "resources/Resources.h"

namespace
{
using PanelSupport::centralHit;
using PanelSupport::circleHit;
using PanelSupport::trackHit;
using PanelSupport::zoneHit;

constexpr int followTimer = 0; // Lock to DAW follow-up and the Shift check of the label
constexpr int maskTimer = 4;   // module mask and channel count
} // namespace

K482GUI::K482GUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      lamp ([this] {
          // The lamp is given 60 over the clock rate, so a rate of 120 gives 0.5.
          return (float) (60.0 / clockRateSlider.getValue());
      }),
      satMeter (ExtraComponent::saturationType, [this] {
          // The saturation meter gets the knob's value over ten, so 5 gives 0.5.
          return (float) (satSlider.getValue() / 10.0);
      }),
      delayTimeLabel ([this] {
          return delayTimeText();
      }),
      powerAttachment (p.apvts, PluginProcessor::pK482_powerBtn, powerButton),
      clockRateAttachment (p.apvts, PluginProcessor::pK482_clockRateSldr, clockRateSlider),
      lockToDawAttachment (p.apvts, PluginProcessor::pK482_lockToDawBtn, lockToDawButton),
      offsetLAttachment (p.apvts, PluginProcessor::pK482_offsetLSldr, offsetLSlider),
      offsetRAttachment (p.apvts, PluginProcessor::pK482_offsetRSldr, offsetRSlider),
      rythmAttachment (p.apvts, PluginProcessor::pK482_rythmSldr, rythmSlider),
      textureAttachment (p.apvts, PluginProcessor::pK482_BBDSldr, textureSlider),
      regenAttachment (p.apvts, PluginProcessor::pK482_regenSldr, regenSlider),
      ppTypeAttachment (p.apvts, PluginProcessor::pK482_PPTypeSldr, ppTypeSlider),
      modRateAttachment (p.apvts, PluginProcessor::pK482_modRateSldr, modRateSlider),
      modDepthAttachment (p.apvts, PluginProcessor::pK482_modDepthSldr, modDepthSlider),
      satAttachment (p.apvts, PluginProcessor::pK482_satSldr, satSlider),
      hpfAttachment (p.apvts, PluginProcessor::pK482_hpfSldr, hpfSlider),
      bwAttachment (p.apvts, PluginProcessor::pK482_bwSldr, bwSlider),
      lpfAttachment (p.apvts, PluginProcessor::pK482_lpfSldr, lpfSlider),
      inputAttachment (p.apvts, PluginProcessor::pK482_inputSldr, inputSlider),
      phaseAttachment (p.apvts, PluginProcessor::pK482_phaseBtn, phaseButton),
      mixAttachment (p.apvts, PluginProcessor::pK482_mixSldr, mixSlider),
      outputAttachment (p.apvts, PluginProcessor::pK482_outputSldr, outputSlider)
{
    // The badge is fetched from embedded data into badge; the request is kept in a member, and
    // paint draws badge only on a mono track.
    badgeRequest = ImageStore::fetchInto ({ BinaryData::temp_binary_data_44, BinaryData::temp_binary_data_44Size }, badge, this);

    // The main panel's control disabling finds these knobs' parameters by their names.
    offsetLSlider.setName (PluginProcessor::pK482_offsetLSldr);
    offsetRSlider.setName (PluginProcessor::pK482_offsetRSldr);
    textureSlider.setName (PluginProcessor::pK482_BBDSldr);
    modDepthSlider.setName (PluginProcessor::pK482_modDepthSldr);
    satSlider.setName (PluginProcessor::pK482_satSldr);
    hpfSlider.setName (PluginProcessor::pK482_hpfSldr);
    bwSlider.setName (PluginProcessor::pK482_bwSldr);
    lpfSlider.setName (PluginProcessor::pK482_lpfSldr);

    lamp.setName ("Lamp");

    // Listening deeply brings every child's mouse events here too, which is how mouseMove sees
    // moves over the clock-rate knob and storePointer tracks the pointer across the whole panel.
    addMouseListener (this, true);

    // Each timer's callback is also run once straight away, so the lock state, mask alpha and
    // channel layout hold before the first 100 ms tick.
    startTimer (followTimer, 100);
    timerCallback (followTimer);
    startTimer (maskTimer, 100);
    timerCallback (maskTimer);

    centralHit (powerButton.relHitRect);
    setUpSwitch (powerButton, powerLAF);

    lamp.startTimer (50, 100);
    lamp.startTimer (53, 30);
    addAndMakeVisible (lamp);

    circleHit (clockRateSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (clockRateSlider, clockRateLAF);

    setUpSwitch (clockUnitButton, clockUnitLAF);

    centralHit (lockToDawButton.relHitRect);
    setUpSwitch (lockToDawButton, lockToDawLAF);
    // Applies the stored lock state: with Lock to DAW on, the clock-rate knob is disabled and set
    // to the host tempo; otherwise it is enabled.
    buttonClicked (&lockToDawButton);

    for (auto* offset : { &offsetLSlider, &offsetRSlider })
    {
        circleHit (*offset, 1.0f, 1.2f, 0.8f);
        offset->boxRel[0] = 0.0f;
        offset->boxRel[1] = 0.0f;
        offset->boxRel[2] = 1.0f;
        offset->boxRel[3] = 0.5f;
    }
    setUpKnob (offsetLSlider, offsetLLAF);
    setUpKnob (offsetRSlider, offsetRLAF);

    zoneHit (rythmSlider);
    setUpKnob (rythmSlider, rythmLAF);

    circleHit (textureSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (textureSlider, textureLAF);

    addAndMakeVisible (tapPad);
    centralHit (tapPad.hitRect);

    circleHit (regenSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (regenSlider, regenLAF);

    // Invisible hot spots on the printed scale of the regen knob.
    for (const float step : regenStepValues)
    {
        // The OwnedArray owns each button; buttonClicked turns a button's index, not its name,
        // into the regen value, which matches the step for the values 0 to 10 in regenStepValues.
        auto* button = new juce::ToggleButton();
        button->setName ("k482regen" + juce::String ((int) step) + "btn");
        button->setAlpha (0.5f);
        button->addListener (this);
        button->setLookAndFeel (&regenButtonLAF);
        addAndMakeVisible (button);
        regenButtons.add (button);
    }

    addAndMakeVisible (delayTimeLabel);

    PanelSupport::fillTimeSignBox (timeSignBox, *this);
    addAndMakeVisible (timeSignBox);
    // This attachment is made in the body, after fillTimeSignBox has given the box its items, not
    // in the initialiser list with the others.
    timeSignAttachment = std::make_unique<MComboBoxAttachment> (p.apvts, PluginProcessor::pK482_timeSignBox, timeSignBox);

    zoneHit (ppTypeSlider);
    setUpKnob (ppTypeSlider, ppTypeLAF);

    for (auto* knob : { &modRateSlider, &modDepthSlider, &satSlider })
        circleHit (*knob, 1.0f, 0.816f, 1.0f);
    setUpKnob (modRateSlider, modRateLAF);
    setUpKnob (modDepthSlider, modDepthLAF);
    setUpKnob (satSlider, satLAF);

    addAndMakeVisible (satMeter);

    trackHit (hpfSlider, 1.0f);
    setUpKnob (hpfSlider, hpfLAF);
    circleHit (bwSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (bwSlider, bwLAF);
    trackHit (lpfSlider, 0.0f);
    setUpKnob (lpfSlider, lpfLAF);
    trackHit (inputSlider, 1.0f);
    setUpKnob (inputSlider, inputLAF);

    centralHit (phaseButton.relHitRect);
    setUpSwitch (phaseButton, phaseLAF);

    circleHit (mixSlider, 1.0f, 0.816f, 1.0f);
    setUpKnob (mixSlider, mixLAF);
    trackHit (outputSlider, 0.0f);
    setUpKnob (outputSlider, outputLAF);

    // Added after every control, the mask lies in front of all of them, the delay-time label
    // included.
    addAndMakeVisible (moduleMask);

    // Shows the rhythm suffix for the stored value without waiting for a change.
    sliderValueChanged (&rythmSlider);

    // dontSendNotification keeps buttonClicked from writing the state just read back into the
    // processor and raising extraStateChanged.
    clockUnitButton.setToggleState ((bool) processor.getEXTRAState (Globals::pClockRateUnitBtn, Globals::pEXTRATree),
                                    juce::dontSendNotification);
}

K482GUI::~K482GUI()
{
    stopTimer (followTimer);
    stopTimer (maskTimer);
}

void K482GUI::setUpSwitch (juce::Button& button, juce::LookAndFeel& laf)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&laf);
    addAndMakeVisible (button);
    button.addListener (this);
}

void K482GUI::setUpKnob (juce::Slider& knob, juce::LookAndFeel& laf)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setLookAndFeel (&laf);
    knob.addListener (this);
    addAndMakeVisible (knob);
}

bool K482GUI::isMono() const
{
    // False when there is no input bus at all; true only when the main input has exactly one
    // channel.
    return processor.getBusCount (true) > 0 && processor.getChannelCountOfBus (true, 0) == 1;
}

juce::String K482GUI::delayTimeText() const
{
    const float rate = processor.bbdSyncedRate.load (std::memory_order_relaxed);

    // A nonzero clock-unit state gives the delay in ms as 60000 over the rate, so a rate of 120
    // reads "500.0 ms"; otherwise it reads "120.0 bpm".
    if ((int) processor.getEXTRAState (Globals::pClockRateUnitBtn, Globals::pEXTRATree) != 0)
        return juce::String (60000.0f / rate, 1) + " ms";

    return juce::String (rate, 1) + " bpm";
}

//==============================================================================
void K482GUI::resized()
{
    namespace at = layout::delay;
    const auto frame = PanelSupport::panelFrame (*this);

    PanelSupport::placeModuleControls (*this, at::common);
    lamp.setBounds (frame.rect (at::lamp));
    PanelSupport::placeKnob (frame, clockRateSlider, clockRateLAF, at::clockRate);
    PanelSupport::placeSwitch (frame, clockUnitButton, clockUnitLAF, at::clockUnit);

    // On a one-channel track the left offset takes the right one's place, and the right one gets
    // no size, so that it never lies over the left one.
    const int channels = PanelSupport::mainInputChannels (processor);
    // A count other than 1 or 2 places neither offset knob, so both keep the bounds they last had.
    if (channels == 2)
    {
        PanelSupport::placeKnob (frame, offsetLSlider, offsetLLAF, at::offsetLeft);
        PanelSupport::placeKnob (frame, offsetRSlider, offsetRLAF, at::offsetRight);
    }
    else if (channels == 1)
    {
        PanelSupport::placeKnob (frame, offsetLSlider, offsetLLAF, at::offsetRight);
        offsetRSlider.setBounds ({});
    }

    PanelSupport::placeKnob (frame, textureSlider, textureLAF, at::texture);
    PanelSupport::placeKnob (frame, regenSlider, regenLAF, at::regen);

    // The hot spots are placed relative to the regen knob's bounds, so the knob must be placed
    // before this loop; the sixth spot, n == 5, takes its own width.
    const auto knob = regenSlider.getBounds().toFloat();
    for (int n = 0; n < regenButtons.size(); ++n)
    {
        regenButtons[n]->setBounds ((int) (knob.getX() + knob.getWidth() * at::regenSteps[n][0]),
                                    (int) (knob.getY() + knob.getHeight() * at::regenSteps[n][1]),
                                    frame.x (n == 5 ? at::regenMiddleStepWidth : at::regenStepSize), frame.y (at::regenStepSize));
    }

    PanelSupport::placeKnob (frame, ppTypeSlider, ppTypeLAF, at::pingPong);
    PanelSupport::placeKnob (frame, modRateSlider, modRateLAF, at::modRate);
    PanelSupport::placeKnob (frame, modDepthSlider, modDepthLAF, at::modDepth);
    PanelSupport::placeSwitch (frame, phaseButton, phaseLAF, at::phase);
    delayTimeLabel.setBounds (frame.rect (at::timeLabel));
}

void K482GUI::paint (juce::Graphics& g)
{
    if (! isMono())
        return;

    g.drawImage (badge, PanelSupport::panelFrame (*this).rectF (layout::delay::monoBadge));
}

//==============================================================================
void K482GUI::storePointer (const juce::MouseEvent& e)
{
    const auto position = PanelSupport::mouseDownPositionIn (*this, e);
    lastMouseX = position.x;
    lastMouseY = position.y;
}

void K482GUI::mouseMove (const juce::MouseEvent& e)
{
    storePointer (e);

    // The clock-rate text shows the other unit while Shift is held.
    if (e.eventComponent == &clockRateSlider)
        clockRateSlider.updateText();
}

void K482GUI::mouseDown (const juce::MouseEvent& e)
{
    storePointer (e);

    // A press while the pointer is over or dragging the rhythm control fades in the delay-time
    // label.
    if (pointer.isOverOrDragging (rythmSlider))
        PanelSupport::fadeIn (delayTimeLabel);
}

void K482GUI::mouseUp (const juce::MouseEvent& e)
{
    storePointer (e);
}

//==============================================================================
void K482GUI::buttonClicked (juce::Button* button)
{
    if (button == &lockToDawButton)
    {
        // Locked: the knob is disabled and set asynchronously to the host tempo. Unlocked: it is
        // enabled and its alpha reset to full.
        if (lockToDawButton.getToggleState())
        {
            clockRateSlider.setEnabled (false);
            clockRateSlider.setValue (processor.hostBpm.load (std::memory_order_relaxed), juce::sendNotificationAsync);
        }
        else
        {
            clockRateSlider.setEnabled (true);
            clockRateSlider.setAlpha (1.0f);
        }
        return;
    }

    // The unit is stored in the processor's extra state, which delayTimeText reads, and
    // extraStateChanged is raised.
    if (button == &clockUnitButton)
    {
        processor.setEXTRAState (clockUnitButton.getToggleState(), Globals::pClockRateUnitBtn, Globals::pEXTRATree);
        processor.extraStateChanged = true;
        return;
    }

    // Any other button, power and phase among them, is not in regenButtons, so indexOf returns -1
    // and nothing happens.
    if (const int step = regenButtons.indexOf (static_cast<juce::ToggleButton*> (button)); step >= 0)
        regenSlider.setValue ((double) step, juce::sendNotificationAsync);
}

void K482GUI::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &rythmSlider)
        return;

    // The suffix is worked out from the rhythm knob's value and the processor's subdivision value.
    PanelSupport::showRythmSuffix (timeSignBox, rythmSlider.getValue(), (int) processor.k482SubDivValue.get());
}

void K482GUI::comboBoxChanged (MComboBox* box)
{
    // A change fades in the label only while headerClicked is non-zero.
    if (box == &timeSignBox && timeSignBox.headerClicked != 0)
        PanelSupport::fadeIn (delayTimeLabel);
}

void K482GUI::timerCallback (int timerID)
{
    if (timerID == followTimer)
    {
        const double bpm = processor.hostBpm.load (std::memory_order_relaxed);
        // Every 100 ms while locked, a host tempo that no longer equals the knob's value re-runs
        // the lock handling, so the clock rate keeps following the host.
        if (lockToDawButton.getToggleState() && clockRateSlider.getValue() != bpm)
            buttonClicked (&lockToDawButton);

        if (PanelSupport::shiftShowsTimeLabel (pointer, timeSignBox, { lastMouseX, lastMouseY }, rythmSlider))
            PanelSupport::fadeIn (delayTimeLabel);
    }
    else if (timerID == maskTimer)
    {
        // Mask alpha is 0 with power on and 0.5 with it off; the panel repaints only when the
        // alpha actually changed.
        if (PanelSupport::setAlphaIfChanged (moduleMask, powerButton.getToggleState() ? 0.0f : 0.5f))
            repaint();

        // The badge and the offsets' places follow the channel count.
        const int channels = PanelSupport::mainInputChannels (processor);
        // lastInputChannels starts at 3, so the first check differs from a one- or two-channel
        // count and lays the panel out.
        if (channels != lastInputChannels)
        {
            lastInputChannels = channels;
            resized();
            repaint();
        }
    }
}
