/*
 * Implements a look-and-feel that draws a slider from embedded image strips and adds mouse
 * behaviour chosen by type and mode. The constructor picks the strip, frame count and placement
 * for the type and requests decoding; the callbacks store the frames and repaint the bound slider.
 * On the first rotary draw it binds itself to the slider as a slider, mouse and key listener, and
 * from then on draws either a frame chosen by value, a row of zones, or a frame with a value text.
 * Three timers fade the value box in, hold it and fade it out, triggered by hovering or by value
 * changes.
 */
#include "controls/SliderLAF.h"

#include <cmath>

#include "controls/Filmstrip.h"
#include "resources/Resources.h"

namespace LAFs
{
namespace
{
// Zone types have no strip; they use up to three zone images of two frames each.
struct TypeImages
{
    EmbeddedImage strip;
    int frameCount = 0;
    float placement = 1.0f; // factor on the vertical centre of the image area
    std::array<EmbeddedImage, 3> zones {};
};

TypeImages imagesOfType (int type)
{
    using namespace BinaryData;

    switch (type)
    {
        case SliderLAF::smallSelector: return { { temp_binary_data_39, temp_binary_data_39Size }, 3, 1.0f };
        case SliderLAF::noiseAmountFader: return { { temp_binary_data_21, temp_binary_data_21Size }, 113, 1.0f };
        case SliderLAF::offsetKnob: return { { temp_binary_data_50, temp_binary_data_50Size }, 140, 1.65f };
        case SliderLAF::standardKnob: return { { temp_binary_data_49, temp_binary_data_49Size }, 151, 0.8f };
        case SliderLAF::delayHpfInputFader: return { { temp_binary_data_59, temp_binary_data_59Size }, 111, 0.95f };
        case SliderLAF::delayLpfOutputFader: return { { temp_binary_data_60, temp_binary_data_60Size }, 111, 0.95f };
        case SliderLAF::reverbHpfInputFader: return { { temp_binary_data_57, temp_binary_data_57Size }, 111, 0.95f };
        case SliderLAF::reverbLpfOutputFader: return { { temp_binary_data_58, temp_binary_data_58Size }, 111, 0.95f };
        case SliderLAF::duckingRatioFader: return { { temp_binary_data_61, temp_binary_data_61Size }, 111, 0.95f };
        case SliderLAF::duckingReleaseFader: return { { temp_binary_data_62, temp_binary_data_62Size }, 111, 0.95f };
        case SliderLAF::rhythmZones:
            // Rhythm and ping-pong use two zones, so the third slot stays empty.
            return { {}, 2, 1.0f, { { { temp_binary_data_17, temp_binary_data_17Size }, { temp_binary_data_18, temp_binary_data_18Size }, {} } } };
        case SliderLAF::duckingModeZones:
            return { {}, 2, 1.0f, { { { temp_binary_data_12, temp_binary_data_12Size }, { temp_binary_data_28, temp_binary_data_28Size }, { temp_binary_data_16, temp_binary_data_16Size } } } };
        case SliderLAF::pingPongZones:
            return { {}, 2, 1.0f, { { { temp_binary_data_29, temp_binary_data_29Size }, { temp_binary_data_30, temp_binary_data_30Size }, {} } } };
        case SliderLAF::regenKnob: return { { temp_binary_data_47, temp_binary_data_47Size }, 161, 0.8f };
        case SliderLAF::decayKnob: return { { temp_binary_data_48, temp_binary_data_48Size }, 160, 0.85f };
        case SliderLAF::plateSizeSelector: return { { temp_binary_data_52, temp_binary_data_52Size }, 3, 1.18f };
        case SliderLAF::mainOutFader: return { { temp_binary_data_13, temp_binary_data_13Size }, 113, 1.0f };
        case SliderLAF::mixTypeSelector: return { { temp_binary_data_15, temp_binary_data_15Size }, 7, 1.0f };
        case SliderLAF::bbdTypeSelector: return { { temp_binary_data_5, temp_binary_data_5Size }, 2, 1.0f };
        // Unknown types get no image and zero frames, so drawFrame never draws for them.
        default: return {};
    }
}

/** A value truncated toward zero; far-out values are held at a bound far beyond every index in
    use, so that converting them stays defined. */
int truncatedIndex (double value)
{
    // NaN becomes -1, which every index check treats as out of range.
    if (std::isnan (value))
        return -1;

    // Clamping comes before the cast, so the cast never sees a value outside int's range.
    // Truncation runs toward zero: 3.9 gives 3, and -0.5 gives 0.
    return (int) juce::jlimit (-1.0e6, 1.0e6, value);
}

constexpr int fadeInPeriodMs = 25;
constexpr int fadeOutPeriodMs = 50;
constexpr int holdPeriodMs = 1000;
} // namespace

SliderLAF::SliderLAF (SliderTypes type, SliderModes mode)
    : sliderMode (mode),
      sliderType (type),
      stepCount (type == mixTypeSelector ? 7 : type == bbdTypeSelector ? 2
                                                                       : 3)
{
    const auto images = imagesOfType (sliderType);
    frameCount = images.frameCount;
    placement = images.placement;

    // Strips arrive once decoded; until then there are no frames and nothing is drawn.
    auto repaintSlider = [this] {
        if (auto* slider = boundSlider.getComponent())
            slider->repaint();
    };

    // A knob shows one frame at a time, and around a disc or a curved track most of every frame
    // is transparent, so the main strip is kept as its runs of visible pixels. The strips' heights
    // are whole multiples of their frame counts, so the frames are those the integer cut gives.
    stripRequests.push_back (ImageStore::whenSparseReady (images.strip, frameCount, [this, repaintSlider] (const ImageStore::Decoded& decoded) {
        frames = decoded.sparse;
        if (frames != nullptr)
            shownFrame = juce::Image (juce::Image::ARGB, frames->getFrameWidth(), frames->getFrameHeight(), true);
        // An index of -1 forces the next drawFrame to copy its frame into the new image.
        shownFrameIndex = -1;
        repaintSlider();
    }));

    for (size_t zone = 0; zone < zoneFrames.size(); ++zone)
        stripRequests.push_back (ImageStore::whenReady (images.zones[zone], [this, zone, repaintSlider] (const ImageStore::Decoded& decoded) {
            // Each zone image is cut into two frames: frame 0 is drawn when the zone is off and
            // frame 1 when it is on.
            zoneFrames[zone] = cutFrames (decoded.image, 2);
            repaintSlider();
        }));
}

SliderLAF::~SliderLAF()
{
    // The timers stop first, so no tick reaches members that are being destroyed.
    stopTimer (fadeInTimerId);
    stopTimer (fadeOutTimerId);
    stopTimer (holdTimerId);

    // Owners destroy the slider first; if one outlives us anyway, it must not call into a dead object.
    if (auto* slider = boundSlider.getComponent())
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
        slider->removeKeyListener (this);

        if (sliderMode == clickZones || sliderMode == clickToStep)
            slider->onDragStart = nullptr;
    }

    if (auto* box = textBox.getComponent())
        box->removeListener (this);
}

//==============================================================================
void SliderLAF::bindTo (juce::Slider& slider)
{
    // Sets the font's height from the parent, so that a value box rebuilt below gets it.
    getSliderLayout (slider);

    boundSlider = &slider;
    slider.addListener (this);
    slider.addMouseListener (this, true);
    slider.addKeyListener (this);

    if (sliderMode == clickZones || sliderMode == clickToStep)
    {
        // The first press disables the slider's own dragging for good; from then on only the
        // clicks handled here change the value.
        slider.onDragStart = [this] {
            // Disabling the slider leaves mouseDown here as the only way to change its value;
            // blank0 is never disabled.
            if (boundSlider != nullptr && sliderType != blank0)
                boundSlider->setEnabled (false);
        };

        if (textBox != nullptr && labelEnabled)
            textBox->setVisible (false);
    }
    else if (sliderMode == dragWithValueBox)
    {
        // A changed style makes the slider rebuild its value box through createSliderTextBox.
        slider.setTextBoxStyle (labelEnabled ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox,
                                false,
                                (int) componentSize.x,
                                (int) (componentSize.y * 0.01f));
    }

    if (textBox != nullptr && labelEnabled)
    {
        // With drawValueText set, drawValue paints the value and the box stays hidden until a
        // double-click opens it for typing. The double-click reset is turned off so that the
        // double-click opens the box instead.
        if (drawValueText != 0)
        {
            textBox->setVisible (false);
            textBox->addListener (this);
            slider.setDoubleClickReturnValue (false, 0.0);
        }
        else
        {
            // Otherwise the fading box starts fully transparent.
            textBox->setAlpha (0.0f);
        }
    }

    // Cleared here, so drawRotarySlider binds only once.
    needsBinding = false;

    // The slider laid itself out when it was placed, before its owner wrote the new size here;
    // lay it out again with that size, and paint once more with the fresh layout.
    slider.resized();
    slider.repaint();
}

//==============================================================================
void SliderLAF::updateDrawArea()
{
    // Until some centre or size is positive, the draw area stays empty and nothing shows.
    if (! (imageCentre.x > 0.0f || imageCentre.y > 0.0f || imageSize.x > 0.0f || imageSize.y > 0.0f))
    {
        drawArea = {};
        return;
    }

    const auto width = imageSize.x;
    const bool haveFrames = frames != nullptr && frames->getNumFrames() > 0;
    // The height follows the frame's aspect: a 200 x 300 frame drawn 100 wide is 150 high. With no
    // frames yet, the height is 0.
    const auto height = haveFrames ? width * ((float) frames->getFrameHeight() / (float) frames->getFrameWidth()) : 0.0f;

    if (sliderType == offsetKnob)
        drawArea = { componentSize.x * 0.74f - width / 2.0f, imageCentre.y * placement - height / 2.0f, width / 2.0f, height / 2.0f };
    else
        drawArea = { imageCentre.x - width / 2.0f, imageCentre.y * placement - height / 2.0f, width, height };
}

int SliderLAF::zoneCount() const
{
    switch (sliderType)
    {
        case rhythmZones:
        case pingPongZones: return 2;
        case duckingModeZones: return 3;
        default: return 0;
    }
}

juce::Rectangle<float> SliderLAF::zoneArea (int zone) const
{
    const auto w = componentSize.x;
    const auto h = componentSize.y;

    switch (sliderType)
    {
        // The two areas overlap in the middle, which is why drawZones paints the zone that is on
        // last.
        case rhythmZones: return { zone == 0 ? 0.0f : 0.366f * w, 0.0f, 0.6334f * w, h };
        case pingPongZones: return { zone == 0 ? 0.0f : 0.3944f * w, 0.0f, 0.6055f * w, h };
        // Three zones of a third of the width each, side by side.
        case duckingModeZones: return { (float) zone * 0.33f * w, 0.0f, 0.33f * w, h };
        default: return {};
    }
}

void SliderLAF::drawFrame (juce::Graphics& g, int index) const
{
    if (frames == nullptr || index < 0 || index >= frameCount)
        return;

    // A frame is copied only when the index changes. If the copy fails, shownFrameIndex keeps the
    // old index and nothing is drawn for the new one.
    if (index != shownFrameIndex && frames->copyFrame (index, shownFrame))
        shownFrameIndex = index;

    if (index == shownFrameIndex)
        g.drawImage (shownFrame, drawArea);
}

void SliderLAF::drawZones (juce::Graphics& g, int value) const
{
    const auto count = zoneCount();

    // Value 0 means every zone is off, and value k turns zone k - 1 on. For example, ducking mode
    // at 2 draws zones 0 and 2 off, then zone 1 on. Values outside 0..count draw nothing.
    if (value < 0 || value > count)
        return;

    auto draw = [&] (int zone, int frame) {
        const auto& image = zoneFrames[(size_t) zone][frame];

        if (image.isValid())
            g.drawImage (image, zoneArea (zone));
    };

    // The zone that is on goes last, over its neighbours.
    for (int zone = 0; zone < count; ++zone)
        if (zone + 1 != value)
            draw (zone, 0);

    if (value > 0)
        draw (value - 1, 1);
}

void SliderLAF::drawValue (juce::Graphics& g, int width, int height, const juce::Slider& slider)
{
    // The font is narrowed to 65% for the value text.
    font.setHorizontalScale (0.65f);
    g.setFont (font);
    g.setColour (juce::Colours::yellow);
    // The value is drawn with one decimal, centred in the right half of the slider.
    g.drawText (juce::String (slider.getValue(), 1),
                juce::Rectangle<float> ((float) width / 2.0f, 0.0f, (float) width / 2.0f, (float) height),
                juce::Justification::centred,
                true);
}

void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int width, int height,
                                  float sliderPos, float, float, juce::Slider& slider)
{
    // The slider only becomes known here, at its first paint.
    if (needsBinding)
        bindTo (slider);

    // The area is recomputed at every paint, because frames arrive after decoding and the sizes
    // can change.
    updateDrawArea();

    if (sliderMode == clickToStep)
    {
        drawFrame (g, truncatedIndex (slider.getValue()));
        return;
    }

    if (sliderMode == clickZones && zoneCount() > 0)
    {
        drawZones (g, truncatedIndex (slider.getValue()));
        return;
    }

    if (! std::isfinite (sliderPos))
        return;

    // Position maps to frame by rounding: 151 frames at 0.5 give frame 75.
    const auto index = (int) std::round ((float) (frameCount - 1) * sliderPos);

    if (drawValueText == 0)
    {
        drawFrame (g, index);
        return;
    }

    if (textBox == nullptr || ! labelEnabled)
        return;

    drawFrame (g, index);

    // While the value is typed, the editor shows it; the knob keeps only its frame.
    if (! textBox->isBeingEdited())
        drawValue (g, width, height, slider);
}

//==============================================================================
void SliderLAF::fadeIn()
{
    // The fade-out stops so that the fade-in rises from the box's current alpha.
    stopTimer (fadeOutTimerId);
    startTimer (fadeInTimerId, fadeInPeriodMs);
}

void SliderLAF::mouseEnter (const juce::MouseEvent&)
{
    if (boundSlider == nullptr || sliderType == blank0)
        return;

    // Only the hover mode fades on entering: no value text drawn and no label shown on change.
    if (drawValueText == 0 && showLabelOnChange == 0)
        fadeIn();
}

void SliderLAF::mouseMove (const juce::MouseEvent& e)
{
    // A move while no fade-in runs fades in again, so a box fading out under the mouse comes back.
    if (! isTimerRunning (fadeInTimerId))
        mouseEnter (e);
}

void SliderLAF::mouseExit (const juce::MouseEvent&)
{
    if (boundSlider == nullptr || sliderType == blank0)
        return;

    // The hold decides later whether to fade out; it waits while the slider or the box is hovered
    // or edited.
    if (drawValueText == 0 && showLabelOnChange == 0)
        startTimer (holdTimerId, holdPeriodMs);
}

// Value k marks zone k - 1 as on. Any other value leaves the states as they were.
void SliderLAF::learnZoneStates (int value)
{
    switch (value)
    {
        case 0: zoneStates = { 0, 0, 0 }; break;
        case 1: zoneStates = { 1, 0, 0 }; break;
        case 2: zoneStates = { 0, 1, 0 }; break;
        case 3: zoneStates = { 0, 0, 1 }; break;
        default: break;
    }
}

void SliderLAF::stepValue (const juce::MouseEvent& e)
{
    auto& slider = *boundSlider;
    const auto v = truncatedIndex (slider.getValue());

    if (e.mods.isLeftButtonDown())
    {
        // A left click steps up and wraps: with 3 steps, 2 goes to 0.
        slider.setValue (v + 1 >= stepCount ? 0 : v + 1);
    }
    else if (e.mods.isRightButtonDown())
    {
        // A right click steps down: 0 gives -1, which wraps to stepCount - 1. A value above
        // stepCount goes to 0.
        auto previous = v <= stepCount ? v - 1 : 0;

        if (previous < 0)
            previous = stepCount - 1;

        slider.setValue (previous);
    }
}

void SliderLAF::toggleZone (int zone, int value)
{
    // Pressing the zone that is on turns every zone off (value 0); pressing another zone turns it
    // on with its own value.
    const bool wasOn = zoneStates[(size_t) zone] == 1;
    boundSlider->setValue (wasOn ? 0 : value, juce::sendNotificationAsync);

    for (size_t other = 0; other < zoneStates.size(); ++other)
        zoneStates[other] = 0;

    zoneStates[(size_t) zone] = wasOn ? 0 : 1;
}

void SliderLAF::pressZone (juce::Point<int> p)
{
    const auto w = componentSize.x;
    const auto h = (int) componentSize.y;
    const bool inHeight = p.y >= 0 && p.y < h;

    if (sliderType == rhythmZones || sliderType == pingPongZones)
    {
        // The two-zone types split at half the width; every other press goes to zone 1.
        if (inHeight && p.x >= 0 && p.x < (int) (w * 0.5f))
            toggleZone (0, 1);
        else
            toggleZone (1, 2);
    }
    else if (sliderType == duckingModeZones && inHeight)
    {
        // The three zones are bounded by truncated thresholds: at w = 300, t1 = 99 and t2 = 198,
        // so the zones are [0, 99), [99, 198) and [198, 297). Presses at or past 297 do nothing.
        const auto t1 = (int) (w * 0.33f);
        const auto t2 = (int) (w * 0.66f);

        if (p.x >= 0 && p.x < t1)
            toggleZone (0, 1);
        else if (p.x >= t1 && p.x < 2 * t1)
            toggleZone (1, 2);
        else if (p.x >= t2 && p.x < t1 + t2)
            toggleZone (2, 3);
    }
}

void SliderLAF::mouseDown (const juce::MouseEvent& e)
{
    if (boundSlider == nullptr || sliderType == blank0)
        return;

    auto& slider = *boundSlider;

    // -1 marks the states as unknown; they are learned from the value on the first press.
    if (zoneStates[0] == -1 || zoneStates[1] == -1)
        learnZoneStates (truncatedIndex (slider.getValue()));

    // Control-drag with the left button, or any drag with the right one, runs fine.
    if (e.mods.isLeftButtonDown())
        slider.setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::ctrlModifier);
    else if (e.mods.isRightButtonDown())
        slider.setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::rightButtonModifier);

    if (sliderMode == clickToStep)
        stepValue (e);
    else if (sliderMode == clickZones)
        pressZone (e.getEventRelativeTo (&slider).position.roundToInt());
}

void SliderLAF::mouseDoubleClick (const juce::MouseEvent&)
{
    if (boundSlider == nullptr || sliderType == blank0)
        return;

    if (drawValueText != 0 && labelEnabled && textBox != nullptr)
    {
        textBox->setVisible (true);
        textBox->showEditor();
    }
}

//==============================================================================
void SliderLAF::timerCallback (int timerId)
{
    // Any other timer ID is not this look-and-feel's.
    if (timerId < fadeInTimerId || timerId > holdTimerId)
        return;

    if (boundSlider == nullptr || sliderType == blank0 || textBox == nullptr || ! labelEnabled)
    {
        // Nothing to fade: do not keep ticking for nothing.
        stopTimer (timerId);
        return;
    }

    auto& box = *textBox;

    switch (timerId)
    {
        case fadeInTimerId:
            // Starting from 0, five ticks of 25 ms reach full alpha.
            box.setAlpha (box.getAlpha() + 0.2f);

            if (box.getAlpha() >= 1.0f)
            {
                stopTimer (fadeInTimerId);

                // Change mode holds and then fades out; hover mode stays visible until the mouse
                // leaves.
                if (showLabelOnChange != 0)
                    startTimer (holdTimerId, holdPeriodMs);
            }
            break;

        case fadeOutTimerId:
            box.setAlpha (box.getAlpha() - 0.1f);

            if (box.getAlpha() <= 0.0f)
            {
                stopTimer (fadeOutTimerId);
                // Fully faded, any open editor closes and its text is discarded.
                box.hideEditor (true);
            }
            break;

        case holdTimerId:
            // Change mode fades out after one hold. Hover mode checks again every hold period
            // until nothing is hovered or being edited.
            if (showLabelOnChange != 0
                || (! boundSlider->isMouseOverOrDragging (true) && ! box.isMouseOverOrDragging (true) && ! box.isBeingEdited()))
            {
                stopTimer (holdTimerId);
                startTimer (fadeOutTimerId, fadeOutPeriodMs);
            }
            break;

        default: break;
    }

    // An invisible box must not catch clicks meant for the knob.
    box.setEditable (box.getAlpha() >= 0.01f, false, false);
}

void SliderLAF::sliderValueChanged (juce::Slider*)
{
    // Each value change restarts the fade-in, and through it the hold.
    if (showLabelOnChange != 0)
        fadeIn();
}

void SliderLAF::hideValueBox()
{
    stopTimer (fadeInTimerId);
    stopTimer (fadeOutTimerId);
    stopTimer (holdTimerId);

    // A box shown only for typing is no fading box.
    if (textBox != nullptr && labelEnabled && drawValueText == 0)
    {
        textBox->setAlpha (0.0f);
        textBox->setEditable (false, false, false);
    }
}

bool SliderLAF::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // So that a drag that follows sees the Control key as it is now.
    juce::ModifierKeys::getCurrentModifiersRealtime();
    return false;
}

void SliderLAF::editorHidden (juce::Label*, juce::TextEditor&)
{
    // A box opened for typing hides again once editing ends.
    if (drawValueText != 0 && labelEnabled && textBox != nullptr)
        textBox->setVisible (false);
}

//==============================================================================
juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* box = juce::LookAndFeel_V2::createSliderTextBox (slider);
    box->setJustificationType (juce::Justification::centred);
    box->setFont (font);
    box->setColour (juce::Label::textColourId, juce::Colours::white);
    box->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    box->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xCC));
    box->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
    box->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // textBox becomes null once the slider deletes its box, so every use checks it first.
    textBox = box;
    return box;
}

void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
{
    editor.setJustification (juce::Justification::centred);

    // Applying a font repaints the editor, so only when it differs: this runs inside its paint.
    if (editor.getFont() != font)
        editor.applyFontToAllText (font);
}

juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
{
    juce::Rectangle<int> reference;

    // The parent's bounds are the reference; without a parent the display's user area is used;
    // with no display, every size below is 0.
    if (auto* parent = slider.getParentComponent())
        reference = parent->getLocalBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (slider.getScreenBounds()))
        reference = display->userArea; // no display at all (headless) leaves it empty

    const auto pw = reference.getWidth();
    const auto ph = reference.getHeight();

    // For example, a reference of 1000 x 600 gives a 160 x 16 box and a font 15 high. A component
    // of 80 x 100 puts the box at x = -40 and y = (int) 91.9 - 8 = 83.
    const auto boxWidth = (int) (pw * 0.16);
    const auto boxHeight = (int) (ph * 0.027);
    const auto boxX = (int) (componentSize.x * 0.5f) - boxWidth / 2;
    const auto boxY = sliderType == offsetKnob ? (int) (ph * 0.0135) - boxHeight / 2
                                               : (int) (componentSize.y - ph * 0.0135) - boxHeight / 2;

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, (int) componentSize.x, (int) componentSize.y };
    layout.textBoxBounds = { boxX, boxY, boxWidth, boxHeight };

    // Setting the font height here is the side effect bindTo relies on before the value box is
    // rebuilt.
    font.setHeight ((float) (ph * 0.025));
    font.setHorizontalScale (0.8f);

    return layout;
}
} // namespace LAFs
