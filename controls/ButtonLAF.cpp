/*
 * Draws toggle buttons from frames cut out of an embedded strip that the image store decodes, and
 * switches auto-reset buttons off again after release. The constructor requests the strip and
 * works with null frames until the store's callback supplies it; the callback then recuts the
 * frames, reapplies the side and repaints the bound button. The first paint binds the
 * look-and-feel to its button as a mouse and button listener. mouseUp then starts timer 3, whose
 * callback turns the toggle off.
 */
#include "controls/ButtonLAF.h"

#include "controls/Filmstrip.h"
#include "resources/Resources.h"

namespace LAFs
{
namespace
{
// Types without a case, the blanks and textButton among them, get an empty image, so their frames
// stay null and no image is ever drawn for them.
EmbeddedImage imageOfType (int type)
{
    switch (type)
    {
        case ButtonLAF::bypass: return { BinaryData::temp_binary_data_36, BinaryData::temp_binary_data_36Size };
        case ButtonLAF::polarityFlip: return { BinaryData::temp_binary_data_37, BinaryData::temp_binary_data_37Size };
        case ButtonLAF::oversampling: return { BinaryData::temp_binary_data_38, BinaryData::temp_binary_data_38Size };
        case ButtonLAF::abSwitch: return { BinaryData::temp_binary_data_40, BinaryData::temp_binary_data_40Size };
        case ButtonLAF::abCopy: return { BinaryData::temp_binary_data_41, BinaryData::temp_binary_data_41Size };
        case ButtonLAF::menu: return { BinaryData::temp_binary_data_42, BinaryData::temp_binary_data_42Size };
        case ButtonLAF::previousPreset: return { BinaryData::temp_binary_data_72, BinaryData::temp_binary_data_72Size };
        case ButtonLAF::nextPreset: return { BinaryData::temp_binary_data_73, BinaryData::temp_binary_data_73Size };
        case ButtonLAF::windowSize: return { BinaryData::temp_binary_data_56, BinaryData::temp_binary_data_56Size };
        case ButtonLAF::readoutMode: return { BinaryData::temp_binary_data_23, BinaryData::temp_binary_data_23Size };
        case ButtonLAF::moduleOrder: return { BinaryData::temp_binary_data_45, BinaryData::temp_binary_data_45Size };
        case ButtonLAF::spare19: return { BinaryData::temp_binary_data_30, BinaryData::temp_binary_data_30Size };
        case ButtonLAF::spare20: return { BinaryData::temp_binary_data_29, BinaryData::temp_binary_data_29Size };
        case ButtonLAF::lockToDaw: return { BinaryData::temp_binary_data_20, BinaryData::temp_binary_data_20Size };
        case ButtonLAF::spare22: return { BinaryData::temp_binary_data_27, BinaryData::temp_binary_data_27Size };
        case ButtonLAF::processingType: return { BinaryData::temp_binary_data_46, BinaryData::temp_binary_data_46Size };
        case ButtonLAF::reset: return { BinaryData::temp_binary_data_26, BinaryData::temp_binary_data_26Size };
        case ButtonLAF::modulePower: return { BinaryData::temp_binary_data_24, BinaryData::temp_binary_data_24Size };
        case ButtonLAF::noiseSwitch: return { BinaryData::temp_binary_data_22, BinaryData::temp_binary_data_22Size };
        case ButtonLAF::phaseFlip: return { BinaryData::temp_binary_data_8, BinaryData::temp_binary_data_8Size };
        case ButtonLAF::clockRateUnit: return { BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size };
        default: return {};
    }
}
} // namespace

ButtonLAF::ButtonLAF (ButtonTypes type, bool shouldAutoReset, bool)
    : buttonType (type),
      autoReset (shouldAutoReset),
      frameCount (type == abCopy ? 4 : 2)
{
    // The strip is still null here, so this yields frameCount null frames, which keeps showSide's
    // indexing within the array before decoding finishes.
    frames = cutFrames (strip, frameCount);
    // The callback recuts the frames from the decoded strip and reapplies the current side, so a
    // side chosen earlier still shows. It then repaints the bound button, but only if that button
    // still exists.
    stripRequest = ImageStore::whenReady (imageOfType (buttonType), [this] (const ImageStore::Decoded& decoded) {
        strip = decoded.image;
        frames = cutFrames (strip, frameCount);
        showSide();

        if (auto* button = boundButton.getComponent())
            button->repaint();
    });
    showSide();
}

void ButtonLAF::showSide()
{
    // Side B of the four-frame type starts at frame 2, so off is frames[2] and on is frames[3];
    // every other case uses frames 0 and 1.
    const int first = buttonType == abCopy && side != 0 ? 2 : 0;
    offFrame = frames[first];
    onFrame = frames[first + 1];
}

ButtonLAF::~ButtonLAF()
{
    stopTimer (autoResetTimerId);

    // Owners destroy the button first; if one outlives us anyway, it must not call a dead listener.
    if (auto* button = boundButton.getComponent())
    {
        button->removeMouseListener (this);
        button->removeListener (this);
    }
}

void ButtonLAF::bindTo (juce::ToggleButton& button)
{
    boundButton = &button;
    // The true flag makes mouse events from the button's child components reach mouseUp as well.
    button.addMouseListener (this, true);
    button.addListener (this);
    needsBinding = false;
}

void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    if (needsBinding)
        bindTo (button);

    // The image is centred on imageCentre: a centre of (45, 45) and a size of (40, 20) give x 25,
    // y 35, 40 by 20.
    imageArea = { imageCentre.x - imageSize.x / 2.0f, imageCentre.y - imageSize.y / 2.0f, imageSize.x, imageSize.y };

    // A text button has no strip, so after its text is drawn the null frame ends the paint below.
    if (buttonType == textButton)
        drawTextButton (g, button);

    const bool on = useMouseDownState != 0 ? button.isDown() : button.getToggleState();
    const auto& frame = on ? onFrame : offFrame;

    if (frame.isNull() || g.getClipBounds().isEmpty())
        return;

    g.drawImage (frame, imageArea);
}

void ButtonLAF::drawTextButton (juce::Graphics& g, juce::ToggleButton& button)
{
    const auto width = componentSize.x;
    const auto height = componentSize.y;

    // The font is 80% of the height, and the text sits inside a 2.5% margin on each side: width 90
    // gives x 2 and width 85.
    g.setFont (juce::Font (height * 0.8f, juce::Font::plain));

    g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xE6));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, height * 0.3f);

    // isEnabled() is false as well when any parent is disabled.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (button.isEnabled() ? 0xFF : 0x66)));
    g.drawFittedText (button.getButtonText(),
                      { (int) (width * 0.025f), 0, (int) (width * 0.95f), (int) height },
                      juce::Justification::centred,
                      1);

    g.setColour (juce::Colours::black);
    g.drawRect (button.getLocalBounds(), 1);
}

void ButtonLAF::mouseUp (const juce::MouseEvent&)
{
    // Each release restarts the timer, so repeated clicks within the delay put off the switch-off.
    if (autoReset)
        startTimer (autoResetTimerId, autoResetDelayMs);
}

void ButtonLAF::timerCallback (int timerId)
{
    if (timerId != autoResetTimerId)
        return;

    // Stopping the timer makes it fire once per release.
    stopTimer (autoResetTimerId);

    // Off already: setToggleState sends nothing.
    if (auto* button = boundButton.getComponent())
        button->setToggleState (false, juce::sendNotification);
}

void ButtonLAF::changeImageOfLAF (int shownSide, int)
{
    if (buttonType != abCopy)
        return;

    // The strip arrives once; until then the frames are null and only the side is remembered.
    frames = cutFrames (strip, frameCount);
    // Any nonzero side maps to side B.
    side = shownSide == 0 ? 0 : 1;
    showSide();
}
} // namespace LAFs
