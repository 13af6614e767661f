/*
 * Implements a drop-down made of buttons: a header TextButton that shows the choice, and one
 * toggling TextButton per item, all in radio group 1, stacked as equal rows inside the component.
 * Clicking the header shows or hides the items. Clicking an item copies its text and colours to
 * the header, closes the list, and posts one async notification that reaches the listeners, then
 * onChange, then accessibility. The parameter attachment maps the parameter's normalised value to
 * an item index and back, and uses a guard flag so that a selection driven by the parameter is not
 * written back to it.
 */
#include "controls/MComboBox.h"

#include "state/GuardedUndoManager.h"

#include <cmath>

namespace
{
// Halves go to the even neighbour, independently of the floating-point environment a host
// may have left behind.
int roundHalfToEven (double x)
{
    const auto lower = std::floor (x);
    const auto fraction = x - lower;

    if (fraction > 0.5)
        return (int) lower + 1;

    if (fraction < 0.5)
        return (int) lower;

    // Exactly halfway, the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5 (lower -3, fmod
    // -1) gives -2.
    return std::fmod (lower, 2.0) == 0.0 ? (int) lower : (int) lower + 1;
}
} // namespace

//==============================================================================
MComboBoxLAF::~MComboBoxLAF() = default;

void MComboBoxLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                         bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = button.getLocalBounds();

    g.setColour (backgroundColour);
    g.fillRect (bounds);

    // The hover layer appears only when darkenOnHover is non-zero; the header sets it to 0, so
    // only items darken.
    if (shouldDrawButtonAsHighlighted && darkenOnHover != 0)
    {
        g.setColour (juce::Colour (0xB2000000));
        g.fillRect (bounds);
    }
}

juce::Font MComboBoxLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 90% of the button's height.
    return juce::Font ((float) buttonHeight * 0.9f, juce::Font::plain);
}

void MComboBoxLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();

    const auto font = getTextButtonFont (button, h);
    const auto fontSize = font.getHeight();
    g.setFont (font);

    // The on colour in every state, undimmed when disabled: the header copies both text
    // colours from the chosen item, and the items never change them by state.
    g.setColour (button.findColour (juce::TextButton::textColourOnId));

    // A selected item gets a tick fitted into the left fifth of its width and the middle 60% of
    // its height.
    if (button.getToggleState())
    {
        const auto tick = getTickShape (0.7f);
        const juce::Rectangle<float> tickArea (0.0f, (float) h * 0.2f, (float) w * 0.2f, (float) h * 0.6f);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }

    // The vertical indent is a fifth of the height but at most 4 px: h = 30 gives 6, clamped to 4.
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) h * 0.2f));
    const auto cornerSize = juce::jmin (w, h) / 2;
    const auto fontHeight = juce::roundToInt (fontSize * 0.9f);
    const auto tickWidth = (int) (fontSize * 0.8f);
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));

    auto textArea = button.getLocalBounds();

    // A tick column is kept only when the width exceeds rightIndent plus tickWidth. For example, h
    // = 20 gives a font of 18, tickWidth 14, fontHeight 16 and rightIndent min(16, 2 + 10/2) = 7;
    // at w = 100 the text area is {14, 4, 86, 12}.
    if (tickSpace && w - (rightIndent + tickWidth) > 0)
        textArea = { tickWidth, yIndent, w - tickWidth, h - 2 * yIndent };

    // Long text may wrap onto at most two lines.
    g.drawFittedText (button.getButtonText(), textArea, justification, 2);
}

//==============================================================================
MComboBox::MComboBox()
{
    header.addListener (this);
    header.onClick = [this] {
        toggleList();
    };

    headerLAF.darkenOnHover = 0;
    header.setLookAndFeel (&headerLAF);
    addAndMakeVisible (header);

    setOpaque (false);
    // Mouse events from the header and items also reach this component, which is why mouseDown
    // filters them out.
    addMouseListener (this, true);
    // The box itself takes no clicks, and hidden items take none either, so the rows of a closed
    // list let clicks through.
    setInterceptsMouseClicks (false, true);

    // Sees mouse-downs anywhere in the plug-in's windows, to close the list.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

MComboBox::~MComboBox()
{
    // This must match the registration in the constructor, or the desktop would keep calling a
    // destroyed object.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void MComboBox::addItem (const juce::String& text, int index)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->addListener (this);

    // Items are transparent, so the backdrop painted by paint shows through them.
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::yellow);
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::yellow);

    // All items share itemLAF, so each call to addItem sets the same values again.
    itemLAF.justification = juce::Justification::centredLeft;
    itemLAF.tickSpace = true;
    button->setLookAndFeel (&itemLAF);

    // In the radio group, switching one item on switches the others off.
    button->setRadioGroupId (1);
    button->setClickingTogglesState (true);

    // An index inside 0..size-1 inserts before the item at that index. With 3 items, an index of 3
    // or -1 appends.
    auto* added = juce::isPositiveAndBelow (index, items.size()) ? items.insert (index, button.release())
                                                                 : items.add (button.release());
    addAndMakeVisible (added);

    // addAndMakeVisible showed the new item, so the list is closed again to keep every item's
    // visibility the same.
    closeList();
}

void MComboBox::setSelectedItemIndex (int index, juce::NotificationType notification)
{
    if (! juce::isPositiveAndBelow (index, items.size()))
        return;

    // Selected here and now, not through a click: a click arrives later, when whatever set the
    // selection (a parameter attachment guarding against its own echo) no longer expects it.
    items[index]->setToggleState (true, juce::dontSendNotification);
    showChoice (index);

    if (notification == juce::sendNotificationSync)
    {
        // A pending async notification is dropped, so listeners hear of this selection once, right
        // now.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else if (notification != juce::dontSendNotification)
    {
        triggerAsyncUpdate();
    }
}

void MComboBox::showChoice (int index)
{
    // The button repaints only when its text changes.
    header.setButtonText (items[index]->getButtonText());
    // selectedIndex is set only here, so it always names the item whose text the header shows.
    selectedIndex = index;

    // The header takes the item's text colours, so an item its owner recoloured keeps its
    // colour in the header.
    const auto* item = items[index];
    header.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    header.setColour (juce::TextButton::textColourOnId, item->findColour (juce::TextButton::textColourOnId));
    header.setColour (juce::TextButton::textColourOffId, item->findColour (juce::TextButton::textColourOffId));
}

void MComboBox::addListener (Listener* l) { listeners.add (l); }

void MComboBox::removeListener (Listener* l) { listeners.remove (l); }

bool MComboBox::isOpen() const
{
    // The list counts as open when its first item is visible; toggleList and closeList keep all
    // items alike, so one item decides.
    return ! items.isEmpty() && items.getFirst()->isVisible();
}

int MComboBox::indexOfItem (const juce::Component* component) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items.getUnchecked (i) == component)
            return i;

    return -1;
}

void MComboBox::toggleList()
{
    const auto open = isOpen();

    // Only items still in the old state are switched, which avoids calling setVisible on items
    // already in the new state.
    for (auto* item : items)
        if (item->isVisible() == open)
            item->setVisible (! open);

    repaint();
}

void MComboBox::closeList()
{
    for (auto* item : items)
        if (item->isVisible())
            item->setVisible (false);

    repaint();
}

void MComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the header or an item are left to the buttons. Any other press, including one
    // seen through the desktop listener, closes the list.
    if (e.eventComponent == &header || indexOfItem (e.eventComponent) >= 0)
        return;

    closeList();
}

void MComboBox::paint (juce::Graphics& g)
{
    if (! isOpen())
        return;

    // The backdrop starts one row down, under the items. For example, a height of 120 with 3 items
    // gives rows of 30, so the fill starts at y = 30.
    const auto rowHeight = getHeight() / (items.size() + 1);
    g.setColour (backdropColour);
    g.fillRect (0, rowHeight, getWidth(), getHeight());
}

void MComboBox::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto rows = items.size() + 1;
    const auto rowHeight = h / rows;

    header.setBounds (0, 0, w, rowHeight);

    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, (i + 1) * h / rows, w, rowHeight);
}

void MComboBox::buttonClicked (juce::Button* button)
{
    if (button == &header)
    {
        // Here the click is only recorded; the header's onClick opens or closes the list.
        headerClicked = 1;
        return;
    }

    const auto index = indexOfItem (button);

    // A click from a button that is not one of the items is ignored.
    if (index < 0)
        return;

    showChoice (index);

    // The radio group reports the item switched off and the one switched on back to back: one
    // notification covers both.
    triggerAsyncUpdate();

    closeList();
}

void MComboBox::handleAsyncUpdate()
{
    // The checker stops the sequence if a listener or onChange deletes the box.
    juce::Component::BailOutChecker checker (this);

    listeners.callChecked (checker, [this] (Listener& l) {
        l.comboBoxChanged (this);
    });

    if (checker.shouldBailOut())
        return;

    if (onChange != nullptr)
        onChange();

    if (checker.shouldBailOut())
        return;

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

//==============================================================================
MComboBoxParameterAttachment::MComboBoxParameterAttachment (juce::RangedAudioParameter& parameter, MComboBox& box,
                                                            juce::UndoManager* undoManagerToUse)
    : comboBox (box),
      storedParameter (parameter),
      undoManager (undoManagerToUse),
      link (parameter, [this] (float v) {
          // Each parameter value the link shows is turned into a selection.
          setValue (v);
      })
{
    // The current value is shown before listening, so this first selection is not reported back to
    // the parameter.
    link.showCurrentValue();
    comboBox.addListener (this);
}

MComboBoxParameterAttachment::~MComboBoxParameterAttachment()
{
    comboBox.removeListener (this);
}

void MComboBoxParameterAttachment::setValue (float newValue)
{
    const auto last = comboBox.items.size() - 1;
    const auto norm = storedParameter.convertTo0to1 (newValue);
    // Normalised values map to items by rounding: with 3 items, 0.75 gives 1.5 and then 2, while
    // 0.25 gives 0.5 and then 0. With no items, the index lies outside the items and the box
    // ignores it.
    const auto index = roundHalfToEven ((double) norm * (double) last);

    // A value that rounds to the item already selected changes nothing and sends nothing.
    if (index == comboBox.selectedIndex)
        return;

    // The box reports the selection before it returns, while the guard holds: a selection that
    // follows the parameter never writes it back.
    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void MComboBoxParameterAttachment::comboBoxChanged (MComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto n = comboBox.items.size();
    // This is the reverse mapping: with 3 items, index 1 gives 0.5 and index 2 gives 1.0. Fewer
    // than two items always give 0.
    const auto norm = n >= 2 ? (float) comboBox.selectedIndex / (float) (n - 1) : 0.0f;
    const auto value = storedParameter.convertFrom0to1 (norm);

    // The gesture below happens only for a new value; so does its undo transaction.
    if (link.wouldChange (value))
        beginUndoTransaction (undoManager);

    link.setAsCompleteGesture (value);
}

//==============================================================================
MComboBoxAttachment::MComboBoxAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                          MComboBox& box)
{
    // The undo manager comes from the tree state, so selections join its undo history.
    if (auto* parameter = state.getParameter (parameterID))
        attachment = std::make_unique<MComboBoxParameterAttachment> (*parameter, box, state.undoManager);
}
