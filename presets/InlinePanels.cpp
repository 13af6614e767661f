/*
 * Implements the two inline preset panels. Each starts hidden, gets text buttons drawn by
 * filmstrip look-and-feels, lays them out as fractions of its own size, and forwards clicks and
 * keys to std::function callbacks that its owner installs. WarningInlinePanel shows itself through
 * setMessage() and chooses one or two buttons through setMode(); SaveAsInlinePanel hands the
 * editor's text to onSubmit. When no cancel callback is set, cancelling only hides the panel.
 */
#include "InlinePanels.h"

namespace PresetPanels
{
namespace
{
const juce::String confirmText = juce::String::fromUTF8 ("\xe2\x9c\x94"); // heavy check mark
const juce::String cancelText = juce::String::fromUTF8 ("\xe2\x9c\x98");  // heavy ballot x

// The button is made visible before it is added, so it shows as soon as its parent does; the
// destructors detach the look-and-feel again.
void setUpButton (juce::Component& owner, juce::ToggleButton& button, LAFs::ButtonLAF& laf, const juce::String& text, const juce::String& tooltip)
{
    button.setVisible (true);
    owner.addChildComponent (button);
    button.setLookAndFeel (&laf);
    button.setButtonText (text);
    button.setTooltip (tooltip);
}

void fillPanel (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    // A grey at alpha 0x4C over opaque black gives the panel a dark, fully opaque fill.
    g.fillAll (juce::Colour (0xFF555555).withAlpha ((juce::uint8) 0x4C));
}

void outlinePanel (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour (juce::Colour (0xFFD3D3D3));
    g.drawRect (bounds, 1);
}

juce::Rectangle<int> relative (float w, float h, float x, float y, float width, float height)
{
    // Fractions are turned into pixels by truncation: at 200 by 100, an x of 0.4 and a width of
    // 0.2 give 80 and 40.
    return { (int) (x * w), (int) (y * h), (int) (width * w), (int) (height * h) };
}
} // namespace

void placeButton (juce::Button& button, LAFs::ButtonLAF& laf, juce::Rectangle<int> bounds)
{
    button.setBounds (bounds);
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    // The look-and-feel draws the whole button, so its image takes the button's size and is
    // centred, and needsBinding is set after every placement.
    laf.componentSize = { w, h };
    laf.imageSize = { w, h };
    laf.imageCentre = { w / 2.0f, h / 2.0f };
    laf.needsBinding = true;
}

//==============================================================================
WarningInlinePanel::WarningInlinePanel()
{
    setUpButton (*this, confirmButton, confirmLAF, confirmText, "Save");
    setUpButton (*this, cancelButton, cancelLAF, cancelText, "Cancel");

    // Without onConfirm a click does nothing and the panel stays up, so hiding it is left to the
    // owner.
    confirmButton.onClick = [this] {
        if (onConfirm)
            onConfirm();
    };

    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel();
        else
            setVisible (false);
    };

    setVisible (false);
}

WarningInlinePanel::~WarningInlinePanel()
{
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void WarningInlinePanel::setMode (int newMode)
{
    // Any value other than 1 lays out as confirm mode, because resized() tests only for 1.
    mode = (juce::uint8) newMode;
    // resized() is called directly because a mode change alters no size and so would not trigger a
    // layout.
    resized();
    repaint();
}

void WarningInlinePanel::setMessage (const juce::String& text)
{
    setVisible (true);
    message = text;
    repaint();
}

void WarningInlinePanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setFont (juce::Font (0.18f * h));
    fillPanel (g);
    g.setColour (juce::Colours::white);
    // The message takes one line in the band from 30 % to 50 % of the height.
    g.drawFittedText (message, relative (w, h, 0.0f, 0.3f, 1.0f, 0.2f), juce::Justification::centred, 1);
    outlinePanel (g, getLocalBounds());
}

void WarningInlinePanel::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (mode == 1)
    {
        cancelButton.setVisible (false);
        placeButton (confirmButton, confirmLAF, relative (w, h, 0.4f, 0.7f, 0.2f, 0.25f));
    }
    else
    {
        cancelButton.setVisible (true);
        // Both buttons are 0.2 w wide and meet at the centre: at 200 by 100, cancel spans 60..100
        // and confirm 100..140, both starting at y 70.
        placeButton (cancelButton, cancelLAF, relative (w, h, 0.3f, 0.7f, 0.2f, 0.25f));
        placeButton (confirmButton, confirmLAF, relative (w, h, 0.5f, 0.7f, 0.2f, 0.25f));
    }
}

//==============================================================================
SaveAsInlinePanel::SaveAsInlinePanel()
{
    editor.setVisible (true);
    addChildComponent (editor);
    editor.setMultiLine (false);

    setUpButton (*this, confirmButton, confirmLAF, confirmText, "Save");
    setUpButton (*this, cancelButton, cancelLAF, cancelText, "Cancel");

    // Selecting all on focus lets the first keystroke replace the previous name.
    editor.setSelectAllWhenFocused (true);
    editor.setTextToShowWhenEmpty ("Preset name", juce::Colour (0xFF808080));

    editor.onReturnKey = [this] {
        submit();
    };
    confirmButton.onClick = [this] {
        submit();
    };
    editor.onEscapeKey = [this] {
        cancel();
    };
    cancelButton.onClick = [this] {
        cancel();
    };

    setVisible (false);
}

SaveAsInlinePanel::~SaveAsInlinePanel()
{
    confirmButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void SaveAsInlinePanel::submit()
{
    // The text goes out unchecked, whether empty or not, so any checks belong to onSubmit.
    if (onSubmit)
        onSubmit (editor.getText());
}

void SaveAsInlinePanel::cancel()
{
    if (onCancel)
        onCancel();
    else
        setVisible (false);
}

void SaveAsInlinePanel::paint (juce::Graphics& g)
{
    fillPanel (g);
    outlinePanel (g, getLocalBounds());
}

void SaveAsInlinePanel::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The font is set again on each resize so that the text stays at 15 % of the panel's height.
    editor.applyFontToAllText (juce::Font (0.15f * h));
    editor.setBounds (relative (w, h, 0.2f, 0.2f, 0.6f, 0.2f));
    placeButton (cancelButton, cancelLAF, relative (w, h, 0.3f, 0.7f, 0.2f, 0.25f));
    placeButton (confirmButton, confirmLAF, relative (w, h, 0.5f, 0.7f, 0.2f, 0.25f));
}
} // namespace PresetPanels
